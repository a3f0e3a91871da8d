// Placeholders while the segments are written; this file goes away with them.
#include "scenes/glow_reef/glow_reef_scene.h"

void GlowReefScene::drawRingGarden(double, AssetBank*, int, double) {}
void GlowReefScene::drawChromeKnot(double, AssetBank*, int, double) {}
void GlowReefScene::drawWireBall(double, AssetBank*, int, double) {}
void GlowReefScene::drawMeshSparks(AssetBank*, double, double) {}
void GlowReefScene::drawFlakes(double) {}
void GlowReefScene::moveRings(double, double) {}
void GlowReefScene::updateRingPoints(double, int) {}
