// Placeholders while the segments are written; this file goes away with them.
#include "scenes/glow_reef/glow_reef_scene.h"

void GlowReefScene::drawSpriteFloor(double, AssetBank*, int, double) {}
void GlowReefScene::drawTentacleTrio(double, AssetBank*, int, double) {}
void GlowReefScene::drawTentacle(AssetBank*) {}
void GlowReefScene::drawBubbleFountain(double, AssetBank*, int, double) {}
void GlowReefScene::drawBubble(int, double) {}
void GlowReefScene::drawTendrilFish(double, AssetBank*, int, double) {}
void GlowReefScene::drawFish(AssetBank*, int, double, const Vec3&, const Vec3&) {}
Vec3 GlowReefScene::tilePosition(int, double) { return Vec3{}; }
void GlowReefScene::buildTentacle(double, int, int) {}
bool GlowReefScene::spawnBubble(int) { return false; }
double GlowReefScene::advanceBubble(int, double) { return -1.0; }
