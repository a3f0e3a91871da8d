// AssetBank: the one shared store of loaded assets. Texture ids are scene-local: entry
// textureBase + id of `textures` holds the GL name a loader made for id (the shell
// sets textureBase to 2000 x scene index while it loads or renders a scene; the film
// grain sits at absolute id 90000). Mesh slots are addressed directly, with no base.
//
// Decisions and limits:
// - Textures come from JPEG files (decoded with the fast transform). Rows are uploaded
//   bottom row first, so texture coordinate t = 0 is the bottom of the picture; grey
//   files are expanded to RGB. No mipmaps; min and mag filters linear; wrap untouched.
// - A texture file that cannot be opened or decoded ends the program: exit status 1
//   and one line on stderr naming the file, what is wrong with it in the decoder's
//   words (its data ends early, say) and the decoder's code. So does an
//   alpha mask whose size differs from its colour picture.
// - loadTextureWithAlpha takes alpha from the mask's green channel; every row,
//   including the bottom one, gets its colour and alpha.
// - Meshes (.3dc, see mesh_3dc.h) are treated like pictures: a file that is missing,
//   unreadable or malformed ends the program with status 1 and one line on stderr
//   naming it. Anything at a data file's name that is not a regular file ends it too
//   (a FIFO would otherwise hold the loading for ever). drawMesh uses vertex arrays and
//   disables texture coordinates on every client texture unit, since meshes have none.
// - Nothing is ever freed: the bank and everything it holds live until the process ends.
// All loaders and drawMesh need the window's GL context current.
#pragma once

#include "platform/gl.h"

struct Mesh {
    float* vertices;   // 3 per vertex
    float* normals;    // 3 per vertex
    unsigned* indices; // 3 per triangle
    int triangleCount;
    int vertexCount;
};

class AssetBank {
public:
    static constexpr int kTextureCount = 100000;
    static constexpr int kMeshCount = 10000;

    GLuint textures[kTextureCount];
    int textureBase;
    Mesh meshes[kMeshCount];

    // Both leave the new texture bound to GL_TEXTURE_2D.
    void loadTexture(const char* path, int id);
    void loadTextureWithAlpha(const char* colourPath, const char* alphaPath, int id);
    GLuint textureName(int id) const;

    void loadMesh(int slot, const char* path);
    void drawMesh(int slot);
};
