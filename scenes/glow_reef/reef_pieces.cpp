// Scene 5's small GL pieces that several segments share: a screen quad at a point, the
// black fog, and sphere-mapped chrome.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "platform/gl.h"
#include "toolkit/draw.h"

void GlowReefScene::screenQuadAt(const Vec3& p, double a) {
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    drawFacingQuadScaled(a, a);
    glPopMatrix();
}

// The tentacle trio and the tendril fish switch it on and leave it on; the bubble
// fountain thins it out over its first seconds and switches it off.
void GlowReefScene::fogOn(double density) {
    blackFog(density, 24.0);
    glEnable(GL_FOG);
}

// Sphere-map generation of s and t, modulated, with the texture bound.
void GlowReefScene::sphereMapOn(unsigned int texture) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GlowReefScene::sphereMapOff() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
