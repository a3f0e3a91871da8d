// Scene 10, caption cards. A frame: projection, the strip of the current event,
// the fade, then three cards, each in its own matrix.

#include "scenes/caption_cards/caption_cards_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

namespace {


// Per-event adjustment of the card's shape (b = event number + 1); the factors are
// single-precision values, as the cards were laid out with them.
void adjustForEvent(int b) {
    switch (b) {
        case 1:  // no event
            glScalef(2.0f, 1.0f, 2.0f);
            break;
        case 4:
            glScalef(1.25f, 0.8f, 0.85f);
            break;
        case 5:
            glTranslatef(0.0f, 0.0f, 0.23f);
            glScalef(1.2f, 1.1f, 1.1f);
            break;
        case 6:
            glTranslatef(0.0f, 0.0f, 0.23f);
            break;
        case 7:
            glScalef(1.2f, 1.2f, 1.2f);
            glTranslatef(0.0f, 0.0f, -0.45f);
            break;
        default:
            break;
    }
}

}  // namespace

void CaptionCardsScene::setClock(double* value) { clock = *value; }

void CaptionCardsScene::load(AssetBank* bank) {
    frameCounter = 0;
    bank->loadTexture("textures/none.jpg", kCaptionTexture);
    clock = 0.0;
    for (Vec3& offset : cardOffsets) {
        const double r1 = random01();
        const double r2 = random01();
        offset.x = 60.0 * r2 - 30.0;
        offset.y = 0.7 * r1;
        offset.z = 0.0;
        offset.kind = 1;
    }
}

void CaptionCardsScene::advance(const double* step, int eventNumber) {
    frameCounter += 1;
    clock += *step;
    frame.b = eventNumber + 1;
    frame.shown = frame.b <= 7;
    // Event k shows strip k counted from the top; with no event the strip above
    // the picture's top edge (what the wrap mode gives there).
    frame.vLow = (7 - frame.b) / 6.0;
    frame.vHigh = frame.vLow + 1.0 / 6.0;
    frame.darkening = (1.0 - clamp01((clock - 5.0) * 0.4)) * 0.75;
}

void CaptionCardsScene::render(double* step, OffscreenTarget*, AssetBank* bank, FrameInfo* info) {
    advance(step, info->eventNumber);

    glEnable(GL_TEXTURE_2D);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);  // for whoever clears next; this scene does not
    loadPerspective(80.0, 1.0, 0.1, 60.0);

    if (!frame.shown) return;
    const int b = frame.b;
    const double g0 = frame.darkening;

    for (int card = 0; card < kCardCount; ++card) {
        glPushMatrix();
        gluLookAt(0.04 * clock, 3.2 - cardOffsets[b].y, 0.0, 0.04 * clock, 0.0, 0.0, 0.0, 0.0, 1.0);
        glRotated(10.0 * clock + cardOffsets[b + card].x, 0.1, 1.0, 0.0);
        if (card == 1) {
            glTranslated(-0.03 * clock, 0.0, 0.16 * clock);
            glScalef(2.3f, 2.3f, 2.3f);
        }
        glScalef(1.0f, 1.0f, 0.7f);
        if (card == 2) {
            glTranslated(-0.16 * clock, 0.0, 0.0);
            glScaled(2.0, 2.0, 2.0);
        }
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kCaptionTexture));
        const double g = card == 0 ? g0 : 0.2 * g0;
        glColor3d(g, g, g);
        // Bright parts of the strip darken what lies beneath; black leaves it alone.
        glEnable(GL_BLEND);
        glDisable(GL_FOG);
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        glScalef(0.65f, 1.0f, 0.2f);
        adjustForEvent(b);

        glBegin(GL_QUADS);
        glTexCoord2d(0.0, frame.vLow);
        glVertex3f(1.0f, 0.0f, -1.0f);
        glTexCoord2d(1.0, frame.vLow);
        glVertex3f(-1.0f, 0.0f, -1.0f);
        glTexCoord2d(1.0, frame.vHigh);
        glVertex3f(-1.0f, 0.0f, 1.0f);
        glTexCoord2d(0.0, frame.vHigh);
        glVertex3f(1.0f, 0.0f, 1.0f);
        glEnd();
        glPopMatrix();
    }
    glFlush();
}
