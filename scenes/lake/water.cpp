// Scene 1's water, the GL half: the arrays the frame's arithmetic filled, and the
// surface drawn with two texture units. Unit 0 adds the offscreen picture to the lit
// colour; unit 1 multiplies a seamless pattern whose alpha, through the alpha test,
// decides where the surface exists. Sections: arrays | drawing
#include "scenes/lake/lake_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"

// --- arrays --------------------------------------------------------------------------------

// Unit 0 reads the projective coordinates, unit 1 the pattern's; the client unit stays at 1.
void LakeScene::enableWaterArrays() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, waterVertices);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, waterNormals);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, waterTexCoordsA);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, waterTexCoordsB);
}

// --- drawing -------------------------------------------------------------------------------

// Blending is already one-one: the surface adds to the frame.
void LakeScene::drawWater(AssetBank* bank) {
    // The material, through colour tracking; it keeps these once tracking is off.
    glEnable(GL_LIGHTING);
    trackMaterial(GL_FRONT, 0.7f, 0.7f, 0.7f, 0.8f, 0.8f, 1.4f);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPatternTexture));
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.2f);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);

    const GLfloat position[4] = {-0.03f, -0.2f, 0.0f, 0.0f};
    const GLfloat ambient[4] = {0.03f, 0.03f, 0.04f, 0.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHTING);

    glPushMatrix();
    glScalef(5.0f, 5.0f, 5.0f);
    glDrawElements(GL_TRIANGLES, kIndicesDrawn, GL_UNSIGNED_INT, waterIndices);
    glPopMatrix();

    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_ALPHA_TEST);
}
