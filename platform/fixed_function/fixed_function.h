// A fixed-function GL layer of our own: the OpenGL 1.1 (and multitexture) subset
// the show calls, drawn through OpenGL ES 3.0 with shaders generated per state
// combination and cached. It stands in for the system's GL where the platform
// offers only GLES 3 or WebGL 2 (one real context, no client-side arrays, no buffer
// mapping, no texture read-back: the layer needs none of them), and it is built
// natively against Mesa's GLES 3 so that it is held to Mesa's own fixed function on
// the same rasteriser (DEMO_GL=gles3, see the README).
//
// The show's code keeps calling GL 1.1 by name: platform/gl.h routes each name
// through one table (entries.h), pointed at the system's GL or, after useLayer(),
// at this layer. The layer holds the state of several logical contexts on the one
// real context; the platform creates one per GL context it stands in for (the
// window's and the offscreen target's), and each keeps its own state while
// textures and display lists are shared, as between the show's two contexts.
//
// Implemented:
//   - immediate mode (glBegin/glEnd with vertices, colours, normals, texture
//     coordinates on every unit; points, lines, strips, loops, triangles, strips,
//     fans, quads, quad strips, polygons), glRectf; client arrays (vertex, normal,
//     colour, texture coordinates per unit; float, double, int, short and byte
//     types) with glDrawArrays and glDrawElements; both streamed into buffers, and
//     consecutive draws with the same state drawn as one
//   - the modelview, projection and per-unit texture matrix stacks; gluPerspective,
//     gluLookAt, gluProject
//   - display lists as recorded commands (GL_COMPILE, GL_COMPILE_AND_EXECUTE,
//     nesting through glCallList); their vertices go into buffers once, and colours,
//     normals or texture coordinates a list never sets come from the current ones
//     when it is called
//   - fog (linear, exp, exp2, on the eye distance |z| like the system's), per-vertex
//     lighting (up to 8 lights, directional or positional with attenuation, ambient,
//     diffuse and specular terms, the light model's ambient, front material and
//     colour material), GL_NORMALIZE, sphere-map texture generation
//   - texture environments: modulate, replace, decal, add, blend and the combiner
//     (replace, modulate, add, add signed, interpolate, subtract and the three
//     multiply-add forms; sources texture, texture n, constant, primary colour and
//     previous; all operands; rgb and alpha scales)
//   - alpha test, blending, depth test and mask, colour mask, scissor, back-face culling
//   - texture wrap modes, GL_CLAMP's black border with linear filtering included
//     (filtered in the shader: GLES has no border)
//   - polygon mode line, drawn as the polygons' edges
//   - glCopyTexSubImage2D, glReadPixels, glGetTexImage (through a framebuffer) with
//     the pack settings, and pixel-transfer scale and bias on read-backs, copies and
//     uploads
//   - glPushAttrib/glPopAttrib (current, enable, texture with the bound textures'
//     parameters, colour buffer, depth buffer, fog, lighting, viewport, scissor,
//     polygon, transform, pixel mode, hint bits) and glPushClientAttrib (vertex
//     arrays, pixel store)
//   - GL errors for misuse (calls between glBegin and glEnd, bad enums, stack over-
//     and underflow, lists nested in glNewList, bad values), the first one kept
//   - queries of everything above (glGet*, glIsEnabled, glGetLightfv, ...)
//   - the framebuffer-object calls the platform makes, per logical context
//
// Refused (GL_INVALID_ENUM or GL_INVALID_OPERATION, or listed absent):
//   - GL_ARB_fragment_program and GL_ARB_vertex_program (no GLES form: the
//     extension is absent from the extension string and its entry points resolve
//     to null, so callers take their designed passes), occlusion queries
//   - texture generation other than sphere map, spot lights (the cutoff is kept,
//     drawn as 180), two-sided lighting and local viewer, flat shading (drawn
//     smooth), logic ops and stencil (kept as state only), feedback and selection,
//     glDrawPixels, glRasterPos, 1D and cube-map textures (kept as enables, drawn as
//     off), texture borders, mipmaps (a mipmap filter leaves the texture off, as an
//     incomplete one), glMaterial between glBegin and glEnd (it holds for the whole
//     primitive)
#pragma once

namespace fixedfn {

struct Context;

// Whether the show's GL calls lead to the layer.
bool layerInUse();
// Points every row of the entry table at the layer (once, before any GL call).
void useLayer();

// Loads the GLES calls through resolve and makes the layer's objects in the real
// context, which must be current. False with the reason in *why when they cannot
// be had.
bool start(void* (*resolve)(const char* name), const char** why);
// Releases what start made, while the real context is still current.
void stop();

// A logical context with its own state; every context shares textures and lists.
// Its default framebuffer is the real context's (0) until the platform binds its
// own, as the platform's GL contexts do.
Context* createContext();
void destroyContext(Context* context);
void makeCurrent(Context* context);  // null: none
Context* currentContext();

// The layer's own entry point for an extension call (framebuffers, multitexture),
// null for what it does not offer.
void* procAddress(const char* name);

}  // namespace fixedfn
