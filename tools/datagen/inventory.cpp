#include "inventory.h"

namespace datagen {

namespace {

// Encodings. Between them the pictures carry baseline and progressive files in
// 4:2:0, 4:2:2, 4:4:0 and 4:4:4, with and without restart intervals. Masks and text
// keep full chroma and a high quality so their edges stay clean.
constexpr JpegEncoding B420{false, Sampling::S420, 0, 90};
constexpr JpegEncoding B422{false, Sampling::S422, 0, 90};
constexpr JpegEncoding B444{false, Sampling::S444, 0, 92};
constexpr JpegEncoding B440{false, Sampling::S440, 0, 90};
constexpr JpegEncoding P440{true, Sampling::S440, 0, 90};
constexpr JpegEncoding B440R{false, Sampling::S440, 2, 90};
constexpr JpegEncoding P420{true, Sampling::S420, 0, 90};
constexpr JpegEncoding P422{true, Sampling::S422, 0, 90};
constexpr JpegEncoding P444{true, Sampling::S444, 0, 92};
constexpr JpegEncoding B420R{false, Sampling::S420, 2, 90};
constexpr JpegEncoding B422R{false, Sampling::S422, 3, 90};
constexpr JpegEncoding B444R{false, Sampling::S444, 1, 92};
constexpr JpegEncoding P420R{true, Sampling::S420, 4, 90};
constexpr JpegEncoding P444R{true, Sampling::S444, 2, 92};
constexpr JpegEncoding MASK{false, Sampling::S444, 0, 96};
constexpr JpegEncoding MASKP{true, Sampling::S444, 1, 96};

using K = PictureKind;

}  // namespace

const PictureRow kPictures[] = {
    // ---- shell ----------------------------------------------------------------
    {"loading.jpg", 512, 512, K::Caption, P420, paintLoading,
     "loading screen, id 900: the picture shown while everything loads"},
    {"superfilm3.jpg", 256, 256, K::FilmGrain, B420R, paintFilmGrain,
     "film grain, id 90000: laid over the picture (src alpha, 1 - src alpha) by scenes 0, 2, 4, 5, 6, 7, 9"},

    // ---- capture targets -------------------------------------------------------
    {"256c.jpg", 256, 256, K::CaptureTarget, B420, paintCapture,
     "scene 0 ids 1000, 1001: captures (smeared, blurred); scene 1 id 220: Julia image; "
     "scene 5 id 200: bound only, id 201: glow texture (the file shows on frame 1)"},
    {"512c.jpg", 512, 512, K::CaptureTarget, P420, paintCapture,
     "512x512 sub-image copy targets: scene 1 id 80, scene 2 id 800, scene 6 ids 80 and 400, "
     "scene 7 id 900"},
    {"32c.jpg", 32, 32, K::CaptureTarget, B444, paintCapture,
     "scene 4 id 201: 32x32 capture of the offscreen pattern"},

    // ---- sprites ---------------------------------------------------------------
    {"32ca.jpg", 32, 32, K::Sprite, B444, paintGlowSpark,
     "scene 6 id 500 (colour, alpha from blobalpha32.jpg): wireframe beams and sparks, (src alpha, one)"},
    {"blobalpha32.jpg", 32, 32, K::AlphaMask, MASK, paintMaskDisc,
     "alpha of scene 6 id 500 (partner 32ca.jpg), alpha-tested"},
    {"alphablob.jpg", 128, 128, K::Sprite, P444, paintGlowWarm,
     "scene 6 id 81 (colour, alpha from alphatest.jpg): floater glow sprites, (src alpha, one)"},
    {"alphatest.jpg", 128, 128, K::AlphaMask, MASKP, paintMaskDiscRinged,
     "alpha of scene 6 id 81 (partner alphablob.jpg), alpha-tested"},
    {"blob2bb.jpg", 128, 128, K::Sprite, B440, paintGlowBlue,
     "scene 5 id 205: fish sprite (one, one); scene 6 id 300: loaded only"},
    {"blob41.jpg", 128, 128, K::Sprite, P420R, paintGlowCoreRing,
     "scene 5 id 100: halos, ribbons, spark sprites, bubble streaks (additive); also the sphere "
     "map of the ring-garden knot and the wire balls"},
    {"blob41c.jpg", 128, 128, K::Sprite, B422, paintGlowWarm,
     "scene 2 ids 901 (sparks, beams, pillars, leaf glows, flower sprites; additive) and 100 "
     "(loaded only); scene 5 id 601: tentacle beads, torus halo (one, one)"},
    {"blobor.jpg", 128, 128, K::Sprite, B420, paintGlowOrange,
     "scene 0 id 300: glow sprites and spline ribbons, additive"},
    {"blobor2.jpg", 128, 128, K::Sprite, P422, paintGlowWhite,
     "scene 1 id 100: wire-model sprites; scene 7 id 100: motes, halos, beams (one, one) and ink "
     "(zero, 1 - src colour); scene 8 id 204: glows and beams"},
    {"blobor2a.jpg", 128, 128, K::Sprite, B444R, paintGlowSpark,
     "scene 1 id 102: sparks and lightning beams, additive"},
    {"blobor2ab.jpg", 128, 128, K::Sprite, B420, paintGlowViolet,
     "scene 9 id 101: eye-streak beams, (one, one), fogged"},
    {"blobor3.jpg", 128, 128, K::Sprite, P420, paintGlowTeal,
     "scene 8 id 704: flash beam fans, (src alpha, one)"},
    {"blobortest.jpg", 128, 128, K::Sprite, B422R, paintBeamSprite,
     "scene 3 id 100 and scene 4 id 100: spark streaks, rays, blob sprites; scene 9 id 100: glints "
     "and up-streaks; all additive, beams with s across and t along"},
    {"blobortest3.jpg", 64, 64, K::Sprite, B444, paintDot,
     "scene 9 id 103: dot screen, (zero, 1 - src colour)"},
    {"circle2.jpg", 256, 256, K::Sprite, B420, paintDisc,
     "scene 5 id 501: eclipse disc, (zero, 1 - src colour) in white"},
    {"corona.jpg", 256, 256, K::Sprite, P420, paintCorona,
     "scene 5 id 502: corona, four rotating quads (one, one)"},
    {"d.jpg", 64, 64, K::Sprite, B420, paintDust, "scene 2 id 400: dust sprite (one, one)"},
    {"mask2.jpg", 64, 64, K::Sprite, P444, paintSparkStar,
     "scene 4 id 206: spinning spark sprites (one, one)"},
    {"starburst.jpg", 256, 256, K::Sprite, B420R, paintStarburst,
     "scene 0 id 200: four rotated facing quads, additive, warm colour"},
    {"starburst2.jpg", 256, 256, K::Sprite, P420, paintStarburstCool,
     "scene 5 id 500: star-creature bursts and corona rays (one, one)"},
    {"starburst3.jpg", 128, 128, K::Sprite, B422, paintStarburstGrey,
     "scene 7 id 700: loaded only; scene 8 id 200: grey star at branch feet (one, one)"},
    {"sunflare.jpg", 256, 256, K::Sprite, P444R, paintSunflare, "scene 6 id 700: opening flares (one, one)"},
    {"tentacle.jpg", 128, 128, K::Sprite, B420, paintTentacle,
     "scene 7 id 701: tentacle sprites, rotated facing quads (one, one), fogged"},
    {"hline.jpg", 256, 64, K::Sprite, B422, paintHLine,
     "scene 4 id 205: glowing lines (one, one), the third turned upright"},

    // ---- sphere maps -----------------------------------------------------------
    {"envmap5a.jpg", 256, 256, K::SphereMap, P420, paintChrome,
     "scene 5 id 202: chrome knot, spinning pair, torus cluster, fountain face; ribbon of the "
     "wire ball's rings (one, one)"},
    {"envmap5aa.jpg", 256, 256, K::SphereMap, B422, paintSkyGold,
     "scene 9 id 102: sphere map of the lit surface, modulate, (one, one)"},
    {"envmap5ac.jpg", 256, 256, K::SphereMap, B444, paintChromeCool,
     "scene 1 id 101: chrome face; scene 6 id 200: lit fogged bands"},
    {"envmap5ad.jpg", 128, 128, K::SphereMap, P440, paintSkyDusk, "scene 5 id 203: loaded only"},
    {"seamless2.jpg", 256, 256, K::SphereMap, P420R, paintCaustics,
     "scene 3 id 102: sphere map of the blob surface, modulated, additive"},

    // ---- patterns --------------------------------------------------------------
    {"envmap3a.jpg", 256, 256, K::Pattern, B420, paintMarble,
     "scene 0 id 900: the fluid sheet, modulate, clamps against black after frame 1"},
    {"seamless2b.jpg", 256, 256, K::Pattern, B420, paintWaterTile,
     "scene 1 id 81 (colour, alpha from seamless2balpha.jpg): water unit 1, modulate, repeat; tiles"},
    {"seamless2balpha.jpg", 256, 256, K::AlphaMask, MASK, paintWaterTileAlpha,
     "alpha of scene 1 id 81 (partner seamless2b.jpg): alpha test > 0.2 cuts holes; tiles"},
    {"thestrips.jpg", 256, 64, K::Pattern, P420, paintStrand,
     "scene 1 id 200 (colour, alpha from thestripsalpha.jpg): strands, s repeats along"},
    {"thestripsalpha.jpg", 256, 64, K::AlphaMask, MASKP, paintStrandAlpha,
     "alpha of scene 1 id 200 (partner thestrips.jpg): alpha test > 0.1"},
    {"blasphb1.jpg", 256, 256, K::Pattern, B422, paintMist,
     "scene 8 id 320: look-down overlay (src alpha, 1 - src alpha), t scrolls; tiles"},
    {"s5b.jpg", 256, 256, K::Pattern, B420R, paintGround, "scene 8 id 400: ground quads (src alpha, one), s scrolls; tiles"},
    {"gradient2a.jpg", 128, 128, K::Pattern, B444, paintRibbonGradient,
     "scene 3 id 502 and scene 9 id 502: ribbons, s across and t along"},
    {"gradient12.jpg", 128, 128, K::Pattern, P422, paintGlowGradient,
     "scene 6 id 102: glow feedback texture (file drawn on frame 1 only)"},
    {"gradient3b.jpg", 64, 64, K::Pattern, P440, paintPlainGradient,
     "scene 5 id 600: bound with texturing off, never visible"},
    {"slopegr.jpg", 64, 64, K::Pattern, B420, paintSlope, "scene 0 id 102: loaded only"},

    // ---- atlas and strips ------------------------------------------------------
    {"lumen.jpg", 512, 512, K::Atlas, P420, paintFlakeAtlas,
     "scene 8 id 302: flake atlas of 10x10 cells of 51 px; scene 3 id 302: its cells 0-7 x 0-2"},
    {"lumen1.jpg", 512, 64, K::Strip, B420, paintLeafStrip,
     "scene 2 id 801: 8 leaf frames (additive); scene 6 id 301: floater tiles, cells 0-6"},
    {"lumen2.jpg", 512, 64, K::Strip, P444, paintTileStrip, "scene 5 id 602: 8-frame strip, tile grid"},
    {"lumen3.jpg", 512, 64, K::Strip, B422R, paintTileStripGold,
     "scene 5 id 603: 8-frame strip, drifting tiles and golden tile grid"},
    {"g1.jpg", 256, 32, K::Strip, B444, paintGlyphStrip1, "scene 7 id 902: glyph strip (one, one), 8:1"},
    {"g2.jpg", 256, 32, K::Strip, B420, paintGlyphStrip2, "scene 7 id 903: glyph strip (one, one), 8:1"},
    {"g3.jpg", 256, 32, K::Strip, P444, paintGlyphStrip3, "scene 7 id 904: glyph strip (one, one), 8:1"},
    {"g4.jpg", 256, 32, K::Strip, B422, paintGlyphStrip4, "scene 7 id 905: glyph strip (one, one), 8:1"},
    {"g5.jpg", 256, 32, K::Strip, P420, paintGlyphStrip5, "scene 7 id 906: glyph strip (one, one), 8:1"},
    {"g6.jpg", 256, 32, K::Strip, B444R, paintGlyphStrip6, "scene 7 id 907: glyph strip (one, one), 8:1"},
    {"g7.jpg", 256, 32, K::Strip, P422, paintGlyphStrip7, "scene 7 id 908: glyph strip (one, one), 8:1"},

    // ---- portraits and billboards ---------------------------------------------
    {"face2.jpg", 256, 256, K::Billboard, B444, paintFace,
     "scene 4 id 200: the face (src alpha, one) and its drifting copy"},
    {"face2blur.jpg", 128, 128, K::Billboard, B420, paintFaceBlur, "scene 4 id 215: face halo (src alpha, one)"},
    {"girl.jpg", 256, 256, K::Billboard, P420, paintPortrait,
     "scene 2 id 200: painted portrait billboards, (one, one) and flash (src alpha, one)"},
    {"ked1.jpg", 256, 256, K::Billboard, B440R, paintSeascape,
     "scene 8 id 450: strip-grid picture and fade quad (src alpha, 1 - src alpha), clamped"},
    {"man_regular.jpg", 512, 64, K::Billboard, B444, paintFigures,
     "scene 7 id 901: banner (8:1); scene 8 id 451 (colour, alpha from man_alpha.jpg): figure "
     "billboard"},
    {"man_alpha.jpg", 512, 64, K::AlphaMask, MASK, paintFiguresAlpha,
     "alpha of scene 8 id 451 (partner man_regular.jpg)"},

    // ---- texts -----------------------------------------------------------------
    {"asm1.jpg", 256, 32, K::Caption, B444, paintCaption,
     "scene 0 id 105: caption, additive and flickering"},
    {"orq1.jpg", 512, 64, K::Caption, P444, paintGroupLogo,
     "scene 0 id 106: group logo, additive, then darkening (zero, 1 - src colour)"},
    {"vesor3.jpg", 512, 128, K::Caption, B444, paintTitle,
     "scene 0 id 103: title pass 0 (additive) and darkening strip (zero, 1 - src colour)"},
    {"vesor4.jpg", 512, 128, K::Caption, P420, paintTitleTrails, "scene 0 id 104: title trails, additive"},
    {"flower.jpg", 256, 256, K::Caption, B420, paintFlowerTitle,
     "scene 2 id 300: title, (src alpha, one), two turning facing quads"},
    {"none.jpg", 512, 512, K::Caption, B444R, paintCaptionLines,
     "scene 10 id 900: six caption strips, event 1 on top, drawn (zero, 1 - src colour)"},
    {"orqrevived.jpg", 256, 128, K::Caption, B444, paintCardGroup,
     "scene 9 id 400: credit card 0, (zero, 1 - src colour), fogged"},
    {"grked.jpg", 256, 128, K::Caption, P444, paintCardVisuals, "scene 9 id 401: credit card 1"},
    {"musbrennic.jpg", 256, 128, K::Caption, B422, paintCardMusic, "scene 9 id 402: credit card 2"},
    {"codetolvan.jpg", 256, 128, K::Caption, P422, paintCardCode, "scene 9 id 403: credit card 3"},

    // ---- film grain layers -----------------------------------------------------
    {"grain.jpg", 256, 256, K::FilmGrain, B420, paintGrainAdditive,
     "scene 9 id 600: grain layer 1 (src alpha, one)"},
    {"grain2.jpg", 256, 256, K::FilmGrain, P420, paintGrainAdditive2,
     "scene 9 id 601: grain layer 2 (src alpha, one)"},
};
const size_t kPictureCount = sizeof(kPictures) / sizeof(kPictures[0]);

const MeshRow kMeshes[] = {
    {"face_child2.3dc", buildHeadMesh,
     "scene 1 slot 201: chrome face (sphere-mapped); scene 5 slot 4: fountain face"},
    {"mesh1.3dc", buildWireMesh,
     "scene 1 slot 202: beams along triangle edges; scene 2 slot 103: glowing wire mesh"},
    {"geo6.3dc", buildCrystalMesh, "scene 1 slot 204: lit crystal, scaled 4.8"},
    {"geo5.3dc", buildCrystalShellMesh, "scene 5 slot 2: spark positions per triangle, darkening shell"},
    {"round3.3dc", buildRoundMesh, "scene 2 slot 101: points of the light pillars"},
    {"round4.3dc", buildKnotMesh, "scene 5 slot 5: chrome knot and spinning pair"},
    {"flowers3.3dc", buildFlowerMesh, "scene 2 slot 102: lit flower mesh with sprites on its vertices"},
    {"torus4.3dc", buildTorus4Mesh, "scene 5 slot 6: torus cluster"},
    {"torus5.3dc", buildTorus5Mesh, "scene 5 slot 7: torus cluster rings"},
    {"hedra1.3dc", buildPolyhedronMesh, "scene 6 slot 100: glowing wireframe polyhedron"},
    {"extrat1.asc", buildKnotAsc, "scene 5 list 1001: the knot, scale 2"},
    {"empty.asc", buildWireBallAsc, "scene 5 list 1003: the wire balls (three objects)"},
};
const size_t kMeshCount = sizeof(kMeshes) / sizeof(kMeshes[0]);

const char* const kSoundtrackName = "Brennic-Tidewater.ogg";

const char* kindName(PictureKind kind) {
    switch (kind) {
    case K::CaptureTarget: return "capture target";
    case K::Sprite: return "sprite";
    case K::SphereMap: return "sphere map";
    case K::Strip: return "strip";
    case K::Atlas: return "atlas";
    case K::AlphaMask: return "alpha mask";
    case K::Caption: return "caption";
    case K::Billboard: return "billboard";
    case K::FilmGrain: return "film grain";
    case K::Pattern: return "pattern";
    }
    return "?";
}

}  // namespace datagen
