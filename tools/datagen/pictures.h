// The painters of the pack's pictures, one per file (a few shared). Each paints
// into a canvas the inventory has already sized; what a picture shows follows
// from how the show draws it (see the inventory's uses and look).
#pragma once

#include "image.h"

namespace datagen {

using PaintFn = void (*)(Image&);

// Show texts, set once here so the pictures agree with each other.
extern const char* const kShowTitle;   // "Tidewater"
extern const char* const kGroupName;   // "Kestro"

void paintLoading(Image&);
void paintCapture(Image&);
void paintFilmGrain(Image&);
void paintGrainAdditive(Image&);
void paintGrainAdditive2(Image&);

void paintGlowSoft(Image&);
void paintGlowFaintHalo(Image&);
void paintGlowShort(Image&);
void paintFishBody(Image&);
void paintGlowReef(Image&);
void paintGlowSpark(Image&);
void paintDot(Image&);
void paintDust(Image&);
void paintBeamSprite(Image&);
void paintMaskDisc(Image&);
void paintMaskDiscRinged(Image&);
void paintSparkStar(Image&);
void paintDisc(Image&);
void paintCorona(Image&);
void paintStarburst(Image&);
void paintStarburstDense(Image&);
void paintStarburstSparse(Image&);
void paintSunflare(Image&);
void paintTentacle(Image&);
void paintHLine(Image&);

void paintChrome(Image&);
void paintChromePanels(Image&);
void paintSkyClouds(Image&);
void paintSkyDusk(Image&);
void paintCaustics(Image&);
void paintWaterTile(Image&);
void paintWaterTileAlpha(Image&);
void paintMarble(Image&);
void paintMist(Image&);
void paintGround(Image&);
void paintRibbonGradient(Image&);
void paintGlowGradient(Image&);
void paintPlainGradient(Image&);
void paintSlope(Image&);
void paintStrand(Image&);
void paintStrandAlpha(Image&);

void paintFlakeAtlas(Image&);
void paintLeafStrip(Image&);
void paintTileStrip(Image&);
void paintTileStripBright(Image&);
void paintGlyphStrip1(Image&);
void paintGlyphStrip2(Image&);
void paintGlyphStrip3(Image&);
void paintGlyphStrip4(Image&);
void paintGlyphStrip5(Image&);
void paintGlyphStrip6(Image&);
void paintGlyphStrip7(Image&);

void paintFace(Image&);
void paintFaceBlur(Image&);
void paintPortrait(Image&);
void paintSeascape(Image&);
void paintFigures(Image&);
void paintFiguresAlpha(Image&);

void paintCaption(Image&);
void paintGroupLogo(Image&);
void paintTitle(Image&);
void paintTitleTrails(Image&);
void paintFlowerTitle(Image&);
void paintCaptionLines(Image&);
void paintCardGroup(Image&);
void paintCardVisuals(Image&);
void paintCardMusic(Image&);
void paintCardCode(Image&);

}  // namespace datagen
