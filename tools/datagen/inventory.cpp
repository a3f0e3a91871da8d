/*
 * Keeps the list of what the pack contains as constant tables: one row per picture and one per
 * mesh, each tying a file name to the function that makes it and to two texts on its use and its
 * look. Picture rows also carry a size, a kind and one of the JPEG settings defined first. The
 * counts are taken from the arrays, so code walking a table needs no end marker. The soundtrack
 * has no row, only a name and the same two kinds of text. Nothing here paints or writes, and
 * nothing changes at run time.
 */
#include "inventory.h"

namespace datagen {

namespace {

// Encodings. Between them the pictures carry baseline and progressive files in
// 4:2:0, 4:2:2, 4:4:0 and 4:4:4, with and without restart intervals. Masks and text
// keep full chroma and a high quality so their edges stay clean.
constexpr JpegEncoding B420{false, Sampling::S420, 0, 90};
// The fields are progressive or not, chroma sampling, restart interval and quality; B and P in the
// names stand for the first, a final R for a nonzero interval. 4:2:2 halves the colour across
// only, so a 256x64 line keeps 128x64 colour samples.
constexpr JpegEncoding B422{false, Sampling::S422, 0, 90};
// Full colour resolution, with quality 92 where the halved forms use 90. It suits small or sharp
// pictures such as the 32x32 spark, the dot screen and the white captions.
constexpr JpegEncoding B444{false, Sampling::S444, 0, 92};
// 4:4:0 halves the colour down the picture and keeps it across. Only blob2bb.jpg uses this
// setting, so giving that row another one drops plain baseline 4:4:0 from the set.
constexpr JpegEncoding B440{false, Sampling::S440, 0, 90};
// The progressive form of 4:4:0. Both rows that use it, envmap5ad.jpg and gradient3b.jpg, are
// described as never seen, so a decoding error in it would not show on screen.
constexpr JpegEncoding P440{true, Sampling::S440, 0, 90};
// 4:4:0 with restart markers, used by ked1.jpg alone. That picture is drawn in its own colours, so
// here a wrongly scaled colour plane can be seen, which a grey sprite would hide.
constexpr JpegEncoding B440R{false, Sampling::S440, 2, 90};
// Halves the colour both ways: a 512x512 picture carries 256x256 colour samples. Grey pictures
// lose nothing by this, since their colour planes are flat.
constexpr JpegEncoding P420{true, Sampling::S420, 0, 90};
// Progressive files spread each block over several scans, so a decoder has to keep all
// coefficients until the last one. Here that meets colour halved across only.
constexpr JpegEncoding P422{true, Sampling::S422, 0, 90};
// Progressive at full colour resolution, used for the frame strip lumen2.jpg and for lettering
// such as orq1.jpg, whose hard edges would smear if the colour were halved.
constexpr JpegEncoding P444{true, Sampling::S444, 0, 92};
// Restart markers reset the decoder's running DC values at fixed distances. With 4:2:0 one coded
// unit spans 16x16 pixels, so this tests the reset together with the largest unit used here.
constexpr JpegEncoding B420R{false, Sampling::S420, 2, 90};
// An interval of 3 does not divide the 8 units of 16 pixels in a 128 wide row, so in
// blobortest.jpg restarts fall at changing places across the picture if the interval counts such
// units.
constexpr JpegEncoding B422R{false, Sampling::S422, 3, 90};
// Interval 1 is the shortest in the list and gives the densest restarts. The marker number runs
// from 0 to 7 and starts over, which a large picture like none.jpg passes through many times.
constexpr JpegEncoding B444R{false, Sampling::S444, 1, 92};
// The longest interval in the list, 4, on progressive files; restarts apply within each scan, so
// the end-of-band runs of the later scans must stop at them too.
constexpr JpegEncoding P420R{true, Sampling::S420, 4, 90};
// Used by sunflare.jpg alone. Apart from the mask setting below, it is the only progressive 4:4:4
// with restarts, so keep at least one row on it.
constexpr JpegEncoding P444R{true, Sampling::S444, 2, 92};
// The highest quality in the list, since coding errors in a mask move the edge of an alpha test.
// For a limit of 0.1, byte 25 (0.098) fails and 26 (0.102) passes, so one step decides whether a
// pixel is drawn.
constexpr JpegEncoding MASK{false, Sampling::S444, 0, 96};
// The same quality in progressive form with the shortest interval. The two masks on it,
// alphatest.jpg and thestripsalpha.jpg, have to match partners that are coded differently, so only
// the size is shared within a pair.
constexpr JpegEncoding MASKP{true, Sampling::S444, 1, 96};

using K = PictureKind;

}  // namespace

// A row holds file name, width, height, kind, encoding, painter, use and look. The use text gives
// tint and blend, and the look follows from them, so change these together. Under (one, one) the
// tinted picture is added, and black leaves the screen alone. Under (zero, 1 - src colour) the
// screen is multiplied by one minus the picture: white card letters in (1, 1, 0.7) leave 0, 0 and
// 0.3 of the red, green and blue behind. Some painters serve rows of different size, such as
// paintGlowSpark at 32 and 128, so they must not count on one size.
const PictureRow kPictures[] = {
    // ---- shell ----------------------------------------------------------------
    {"loading.jpg", 512, 512, K::Caption, P420, paintLoading,
     "loading screen id 900: one square facing quad, white, shown while everything loads",
     "deep water at night with the title, in its own colours; painted 4:3 and squeezed, "
     "since the square quad is stretched over the 4:3 window"},
    {"superfilm3.jpg", 256, 256, K::FilmGrain, B420R, paintFilmGrain,
     "film grain id 90000: a shifted, turned full-screen quad, white at the scene's opacity, "
     "(src alpha, 1 - src alpha); scenes 0, 2, 4, 5 (never under 0.23), 6, 7, 9",
     "old stock: warm mid grey with a fine even grain, a little dust, two faint hairs and a few "
     "short low-contrast scratches, so that it tints and flickers the picture rather than "
     "darkening it, and reads as film where scene 2 lays it opaque"},

    // ---- capture targets -------------------------------------------------------
    {"256c.jpg", 256, 256, K::CaptureTarget, B420, paintCapture,
     "scene 0 ids 1000, 1001: captures (smeared, blurred); scene 1 id 220: Julia image; "
     "scene 5 id 200: bound only, id 201: glow texture; all replaced from the first frame",
     "a dim blue field: only its 256x256 size binds"},
    {"512c.jpg", 512, 512, K::CaptureTarget, P420, paintCapture,
     "512x512 sub-image copy targets: scene 1 id 80, scene 2 id 800, scene 6 ids 80 and 400, "
     "scene 7 id 900",
     "a dim blue field: only its 512x512 size binds"},
    {"32c.jpg", 32, 32, K::CaptureTarget, B444, paintCapture,
     "scene 4 id 201: 32x32 copy of the offscreen pattern",
     "a dim blue field: only its 32x32 size binds"},

    // ---- sprites ---------------------------------------------------------------
    {"32ca.jpg", 32, 32, K::Sprite, B444, paintGlowSpark,
     "scene 6 id 500 (alpha from blobalpha32.jpg): wireframe beams in grey 0.8 or 1.1 and sparks "
     "in white, (src alpha, one), alpha test > 0.005, into the overlay layer that then multiplies "
     "the tunnel picture",
     "grey spark, a tight core in a faint halo: the beams white as drawn"},
    {"blobalpha32.jpg", 32, 32, K::AlphaMask, MASK, paintMaskDisc,
     "alpha of scene 6 id 500 (partner 32ca.jpg), green channel, alpha-tested",
     "soft disc"},
    {"alphablob.jpg", 128, 128, K::Sprite, P444, paintGlowSoft,
     "scene 6 id 81 (alpha from alphatest.jpg): floater glows (0.3, 0.5, 1, 0.6t), "
     "(src alpha, one), alpha test > 0.005",
     "grey glow: the floaters' glows blue as drawn"},
    {"alphatest.jpg", 128, 128, K::AlphaMask, MASKP, paintMaskDiscRinged,
     "alpha of scene 6 id 81 (partner alphablob.jpg), green channel, alpha-tested",
     "disc with a ring"},
    {"blob2bb.jpg", 128, 128, K::Sprite, B440, paintFishBody,
     "scene 5 id 205: tendril fish, window pass only, (one, one), fogged: spine (0.2, 0.3, 0.9), "
     "head 0.64 in (0.4, 0.8, 1) on a body 1.53 in (0.3, 0.5, 0.7), (1, 0.3, 0.3) or "
     "(1, 1, 0.3), side sprites (0.12, 0.22, 0.6), fins (0.4, 0.7, 1) + h; "
     "scene 6 id 300: loaded only",
     "grey body, partly filled: dim mottled flesh, a brighter soft edge at r 0.75, black from "
     "0.93, so the red or yellow body shows round the head and under the blue sides without "
     "turning pink or white, and reads as a body, not a target"},
    {"blob41.jpg", 128, 128, K::Sprite, P420R, paintGlowReef,
     "scene 5 id 100, both passes, (one, one): ring sprites (0.1, 0.3, 0.6) and tendril ribbons "
     "(0.05, 1.15, 0.45), 1600 mesh sparks (0.2, 0.55, 0.65) a, bubbles and streaks; sphere map "
     "of the ring-garden knot (0, 1, 0.4) and the wire balls (white in the glow pass, 0.4 grey in "
     "the window). The glow pass reads green only, feeds back (broad light settles at about "
     "2.1 x) and lies over the window as (0.56, 1.4, 3.0) x glow",
     "grey: a small core in a faint halo, so that broad light in the glow stays near 0.3 and "
     "the overlay is an azure wash over a grey ball, not a white-cyan screen"},
    {"blob41c.jpg", 128, 128, K::Sprite, B422, paintGlowShort,
     "scene 2 id 901, (one, one): sparks white, wire beams (0.1, 0.1, 0.2), corner sprites "
     "(0.3, 0.4, 1.9), pillars (blue, grey-blue, warm grey), leaf glows (0.3, 0.5, 0.5), flower "
     "sprites (0.6, 0.4, 0.2), and 30 long dust beams (0.9, L + 0.2, L + 0.2) e h that pass within "
     "their half width of the eye at t = 0.83 (r = 0.66); id 100 loaded only; scene 5 id 601: tentacle "
     "beads (0.3, 1, 1.4), torus halo white (glow) and (0.7, 0.2, 0.2) (window)",
     "grey glow, black from r = 0.6 on: white sparks, blue corners, reddish-white streaks that "
     "leave the title stage dark where they pass the eye"},
    {"blobor.jpg", 128, 128, K::Sprite, B420, paintGlowFaintHalo,
     "scene 0 id 300, (one, one): offscreen sprites (f + 0.15, f + 0.25, f + 0.2), window sprites "
     "(f + 0.05, 0.6f + 0.08, 0.35f), second set (0.9e + 0.05, 0.2e + 0.05, 0.1e), ribbons "
     "(0.4, 0.5, 1) e along t",
     "grey glow, a bright core in a faint halo: warm, red and blue as each layer colours it; the "
     "45 offscreen sprites' unlit floor leaves the title's band dark in the capture"},
    {"blobor2.jpg", 128, 128, K::Sprite, P422, paintGlowSoft,
     "scene 1 id 100: wire sprites (0.05, 0.2, 0.6), (one, one); scene 7 id 100: motes "
     "(f, 0.6f, 0.3f), halos (o, 0.8o, 0.8o), beams (1.7, 1.4, 0.8), (one, one), and ink "
     "(1.7, 1.4, 0.7) U, (zero, 1 - src colour); scene 8 id 204: branch glows (0.04, 0.12, 0.24) "
     "and (0.3, 1.5, 2.1 + 1.5r), plume particles (c, 1.3 - c, 1 - c) g, (one, one), flash glows "
     "(1, 1.7, 1), (src alpha, one)",
     "grey glow: warm motes, dark ink, blue-green creatures as drawn"},
    {"blobor2a.jpg", 128, 128, K::Sprite, B444R, paintGlowSpark,
     "scene 1 id 102: sparks (h, 2h, 1.6h) and lightning beams (0.8, 0.4, 0.3) L, (one, one), "
     "t along the beams",
     "grey spark: cyan sparks, red-orange lightning"},
    {"blobor2ab.jpg", 128, 128, K::Sprite, B420, paintGlowSoft,
     "scene 9 id 101: eye streaks (0.15, 0.25, 0.45) K toward the viewer, (one, one), fogged",
     "grey glow: blue streaks"},
    {"blobor3.jpg", 128, 128, K::Sprite, P420, paintGlowSoft,
     "scene 8 id 704: two fans of 12 flash beams (0.5, 0.7, 1) at alpha 0.1 sin, (src alpha, "
     "one), reaching the eye's height",
     "grey glow: pale blue beams"},
    {"blobortest.jpg", 128, 128, K::Sprite, B422R, paintBeamSprite,
     "scene 3 id 100: spark streaks (0.01, 0.33, 0.68) W to the centre, rays (0.37, 0.363, 0.39) X "
     "toward the viewer; scene 4 id 100: offscreen blobs white, streaks (0.3, 0.7, 1) kb; scene 9 "
     "id 100: glints (0.2, 0.7, 1.1) b, up-streaks (0.01, 0.33, 0.58); all (one, one), beams with "
     "s across and t along",
     "grey, soft across and long along, round as a facing sprite, a low core and a steep fall: "
     "blue streaks and grey rays that stay short of white where dozens overlap"},
    {"blobortest3.jpg", 64, 64, K::Sprite, B444, paintDot,
     "scene 9 id 103: dot screen, (zero, 1 - src colour) in U grey",
     "white dot on black: round dark dots"},
    {"circle2.jpg", 256, 256, K::Sprite, B420, paintDisc,
     "scene 5 id 501: eclipse disc, (zero, 1 - src colour) in white, both passes",
     "white disc with a soft rim: a black disc in the corona"},
    {"corona.jpg", 256, 256, K::Sprite, P420, paintCorona,
     "scene 5 id 502: four turning quads, (one, one), (0.1, 0.1, 0.7) s in the glow pass, "
     "(0.1, 0.1, 0.1) s in the window",
     "grey ring with rays: blue in the glow, grey in the window"},
    {"d.jpg", 64, 64, K::Sprite, B420, paintDust,
     "scene 2 id 400: dust sprites (0.4, 0.4, 0.5) level, (one, one)",
     "grey mote, a disc bright nearly to its soft rim: faintly blue dust that lifts the dark "
     "stretch"},
    {"mask2.jpg", 64, 64, K::Sprite, P444, paintSparkStar,
     "scene 4 id 206: 219 spinning spark sprites (0.3, 0.6, 1) b, (one, one), fogged",
     "grey four-pointed spark: blue sparks"},
    {"starburst.jpg", 256, 256, K::Sprite, B420R, paintStarburst,
     "scene 0 id 200: four rotated facing quads, (one, one), (0.731, 0.731, 0.561)",
     "grey rays: a warm white starburst"},
    {"starburst2.jpg", 256, 256, K::Sprite, P420, paintStarburstDense,
     "scene 5 id 500: star-creature bursts in 0.9 x brightness grey (mode 0 darkens, mode 1 adds) "
     "and the fountain corona 0.3q grey (glow) and (0.65, 0.55, 0.55) q (window), (one, one)",
     "grey rays: grey and warm-grey bursts"},
    {"starburst3.jpg", 128, 128, K::Sprite, B422, paintStarburstSparse,
     "scene 7 id 700: loaded only; scene 8 id 200: star at branch feet, 0.45 grey, (one, one)",
     "grey star"},
    {"sunflare.jpg", 256, 256, K::Sprite, P444R, paintSunflare,
     "scene 6 id 700: opening flares in g, (0.5, 0.4, 0.4) g and (0.65, 0.5, 0.5) g grey, "
     "(one, one), into the overlay layer",
     "grey flare with a ring: warm as drawn"},
    {"tentacle.jpg", 128, 128, K::Sprite, B420, paintTentacle,
     "scene 7 id 701: tentacle sprites (0.3, 1.2, 1) w, turning facing quads, (one, one), fogged",
     "grey curl of beads: green-cyan limbs"},
    {"hline.jpg", 256, 64, K::Sprite, B422, paintHLine,
     "scene 4 id 205: three lines (0.04, 0.1, 0.14) f1, (one, one), the third turned upright",
     "grey line, bright in the middle: faint blue lines"},

    // ---- sphere maps -----------------------------------------------------------
    {"envmap5a.jpg", 256, 256, K::SphereMap, P420, paintChrome,
     "scene 5 id 202, modulate: chrome knot 0.4b grey, spinning pair F grey, torus cluster "
     "(0.04, 0.44, 0.7) J, all in the glow pass only; fountain face 0.25 grey (glow) and 0.57g "
     "(window); wire-ball ring ribbons white, (one, one), glow pass. Seen through the glow: green "
     "read, fed back, laid over the window in blue",
     "dim grey world with a thin bright horizon and a small sun: the chrome as highlights in the "
     "azure glow, not a broad light"},
    {"envmap5aa.jpg", 256, 256, K::SphereMap, B422, paintSkyClouds,
     "scene 9 id 102: sphere map of the lit surface (diffuse (0.2, 0.9, 2.0)), modulate, "
     "(one, one), fogged",
     "grey sky with clouds: the surface lit blue"},
    {"envmap5ac.jpg", 256, 256, K::SphereMap, B444, paintChromePanels,
     "scene 1 id 101: chrome face, lit (ambient (1.6, 0.6, 0.6), diffuse 1.5), modulate; "
     "scene 6 id 200: lit, fogged bands (diffuse (1.4, 1.5, 1.5), fog (0.35, 0.5, 0.9))",
     "dim grey chrome, a thin horizon and narrow bright panels: the light and the fog give the "
     "colour, and the lit bands stay short of white"},
    {"envmap5ad.jpg", 128, 128, K::SphereMap, P440, paintSkyDusk, "scene 5 id 203: loaded only",
     "dusk sky (never seen)"},
    {"seamless2.jpg", 256, 256, K::SphereMap, P420R, paintCaustics,
     "scene 3 id 102: sphere map of the blob surface, modulate, (0.1, 0.2, 0.2) G, (one, one)",
     "grey caustic web, full range: a dim cyan surface"},

    // ---- patterns --------------------------------------------------------------
    {"envmap3a.jpg", 256, 256, K::Pattern, B420, paintMarble,
     "scene 0 id 900: the fluid sheet, modulate, white, offscreen; captured, blurred, smeared "
     "(red and blue from red), laid ten times (1.9, 2.8, 8.9) e; clamps against black after "
     "frame 1",
     "deep blue marble with a few broad-spaced orange veins in their own colours, a dark border: "
     "the capture is read by its red, so five darkening copies leave the title standing where "
     "the sheet is dark, and the veins' red makes the blue wash"},
    {"seamless2b.jpg", 256, 256, K::Pattern, B420, paintWaterTile,
     "scene 1 id 81 (alpha from seamless2balpha.jpg): water unit 1, combine modulate over the "
     "lit colour plus the offscreen picture, repeat",
     "grey caustic tile: the sculpture's blue picture shows through the water; tiles"},
    {"seamless2balpha.jpg", 256, 256, K::AlphaMask, MASK, paintWaterTileAlpha,
     "alpha of scene 1 id 81 (partner seamless2b.jpg): alpha test > 0.2 cuts holes",
     "opaque, with many small holes where a fine noise dips (about a ninth of the area); tiles"},
    {"thestrips.jpg", 256, 64, K::Pattern, P420, paintStrand,
     "scene 1 id 200 (alpha from thestripsalpha.jpg): 15 strands (0.8, 0.8, 1) b, (src alpha, "
     "one), alpha test > 0.1, s along (repeats)",
     "dim grey beaded filament, thin: faint pale blue-white strands"},
    {"thestripsalpha.jpg", 256, 64, K::AlphaMask, MASKP, paintStrandAlpha,
     "alpha of scene 1 id 200 (partner thestrips.jpg): alpha test > 0.1",
     "thin filament, thinner between the beads"},
    {"blasphb1.jpg", 256, 256, K::Pattern, B422, paintMist,
     "scene 8 id 320: look-down overlay, white at alpha up to 0.13, (src alpha, 1 - src alpha), "
     "t scrolls",
     "blue mist streaks in their own colour; tiles"},
    {"s5b.jpg", 256, 256, K::Pattern, B420R, paintGround,
     "scene 8 id 400: three ground quads, (1, 1, 1, 0.2) and (0.6, 0.7, 1, 0.3), (src alpha, "
     "one), s scrolls",
     "sand ripples, faint, the two turning quads bluish; tiles"},
    {"gradient2a.jpg", 128, 128, K::Pattern, B444, paintRibbonGradient,
     "scene 3 id 502: 25 ribbons (dst colour, one); scene 9 id 502: first family (dst colour, "
     "one), second (one, one) in pale yellow-green, up to 0.83 wide and stacked, third "
     "(zero, 1 - src colour), fourth (one, one) in grey e; s across, t along",
     "grey, a bright core across, brightest midway along: the ribbons in their families' colours"},
    {"gradient12.jpg", 128, 128, K::Pattern, P422, paintGlowGradient,
     "scene 6 id 102: glow feedback texture, replaced by its 128x128 image from frame 1",
     "dim violet glow (frame 1 only)"},
    {"gradient3b.jpg", 64, 64, K::Pattern, P440, paintPlainGradient,
     "scene 5 id 600: bound with texturing off, never visible", "warm-to-blue gradient (never seen)"},
    {"slopegr.jpg", 64, 64, K::Pattern, B420, paintSlope, "scene 0 id 102: loaded only",
     "green slope (never seen)"},

    // ---- atlas and strips ------------------------------------------------------
    {"lumen.jpg", 512, 512, K::Atlas, P420, paintFlakeAtlas,
     "scene 8 id 302: flake atlas of 10x10 cells of 51 px, (0.3, 0.6, 1.4) f, (one, one); "
     "scene 3 id 302: cells 0-7 x 0-2, ((aux + 0.2), (aux + 0.6), (aux + 1)) L, (one, one)",
     "grey flakes with arms on black margins: blue flakes"},
    {"lumen1.jpg", 512, 64, K::Strip, B420, paintLeafStrip,
     "scene 2 id 801: 8 leaf frames (0.3, 0.5, 0.5) a, (one, one); scene 6 id 301: floater tiles "
     "in cells 0-6, (0.2, 0.3, 0.2) b, (one, one)",
     "grey leaves turning over, midrib and veins, black frame edges: teal leaves, green tiles"},
    {"lumen2.jpg", 512, 64, K::Strip, P444, paintTileStrip,
     "scene 5 id 602: glow-pass tile grid, (zero, 1 - src colour) in v grey: darkens the glow",
     "grey square frames, 8 frames"},
    {"lumen3.jpg", 512, 64, K::Strip, B422R, paintTileStripBright,
     "scene 5 id 603: drifting tiles darken the glow pass (zero, 1 - src colour); window tile "
     "grid (0.37, 0.28, 0.02) F, (one, one)",
     "bright grey square frames: golden tiles in the window"},
    {"g1.jpg", 256, 32, K::Strip, B444, paintGlyphStrip1,
     "scene 7 id 902: glyph strip, seven copies, (one, one), (0.2W - fade, 0.2W - fade, "
     "0.2(W - fade))",
     "white signs on black, 8:1"},
    {"g2.jpg", 256, 32, K::Strip, B420, paintGlyphStrip2, "scene 7 id 903: as g1.jpg",
     "white signs on black, 8:1"},
    {"g3.jpg", 256, 32, K::Strip, P444, paintGlyphStrip3, "scene 7 id 904: as g1.jpg",
     "white signs on black, 8:1"},
    {"g4.jpg", 256, 32, K::Strip, B422, paintGlyphStrip4, "scene 7 id 905: as g1.jpg",
     "white signs on black, 8:1"},
    {"g5.jpg", 256, 32, K::Strip, P420, paintGlyphStrip5, "scene 7 id 906: as g1.jpg",
     "white signs on black, 8:1"},
    {"g6.jpg", 256, 32, K::Strip, B444R, paintGlyphStrip6, "scene 7 id 907: as g1.jpg",
     "white signs on black, 8:1"},
    {"g7.jpg", 256, 32, K::Strip, P422, paintGlyphStrip7, "scene 7 id 908: as g1.jpg",
     "white signs on black, 8:1"},

    // ---- portraits and billboards ---------------------------------------------
    {"face2.jpg", 256, 256, K::Billboard, B444, paintFace,
     "scene 4 id 200: the face, white, (src alpha, one), multiplied by the pattern; its drifting "
     "copy (src alpha, 1 - src alpha) at 0.5 f3",
     "blue-white lit face on black, in its own colours"},
    {"face2blur.jpg", 128, 128, K::Billboard, B420, paintFaceBlur,
     "scene 4 id 215: halo, white at 0.65 K f3, (src alpha, one)", "blurred blue face"},
    {"girl.jpg", 256, 256, K::Billboard, P420, paintPortrait,
     "scene 2 id 200: portrait billboards (c, c, c), (one, one); flash (1, 1, 1, 0.3 sin), "
     "(src alpha, one)",
     "warm-lit portrait on a dark ground turning black at the edges, in its own colours: "
     "smooth edges (4 x 4 rays a pixel), soft key light with occlusion, brows and lashes, "
     "soft wispy hair"},
    {"ked1.jpg", 256, 256, K::Billboard, B440R, paintSeascape,
     "scene 8 id 450: strip-grid picture and fade quad, white at alpha, (src alpha, "
     "1 - src alpha), clamped",
     "shore at dusk, in its own colours"},
    {"man_regular.jpg", 512, 64, K::Billboard, B444, paintFigures,
     "scene 7 id 901: banner in the feedback pass, (0.3, 0.4, 1)(1 - e) at alpha g + 0.15, "
     "(src alpha, 1 - src alpha); scene 8 id 451 (alpha from man_alpha.jpg): figure billboard, "
     "white at alpha up to 0.7",
     "eight different, nearly grey people walking, soft-edged, each at its own point of the "
     "stride: a blue banner, the figures as they are"},
    {"man_alpha.jpg", 512, 64, K::AlphaMask, MASK, paintFiguresAlpha,
     "alpha of scene 8 id 451 (partner man_regular.jpg)", "the figures' coverage"},

    // ---- texts -----------------------------------------------------------------
    {"asm1.jpg", 256, 32, K::Caption, B444, paintCaption,
     "scene 0 id 105: caption, offscreen in b l g grey (flickering) and in the window in grey, "
     "(one, one)",
     "white text on black"},
    {"orq1.jpg", 512, 64, K::Caption, P444, paintGroupLogo,
     "scene 0 id 106: group logo, (one, one) offscreen in 1 - g, then (zero, 1 - src colour) in "
     "the window",
     "white text with a grey glow: bright, then dark letters"},
    {"vesor3.jpg", 512, 128, K::Caption, B444, paintTitle,
     "scene 0 id 103: title pass 0 in grey ramps, (one, one); darkening strip at 0.7, "
     "(zero, 1 - src colour)",
     "white title on black, the word across the middle 58 % and low in the strip"},
    {"vesor4.jpg", 512, 128, K::Caption, P420, paintTitleTrails,
     "scene 0 id 104: title trails, five stacked passes (0, 0.66, 1) j, (one, one)",
     "blurred grey title in the same layout: cyan-blue trails"},
    {"flower.jpg", 256, 256, K::Caption, B420, paintFlowerTitle,
     "scene 2 id 300: title, two turning facing quads (1, 1, 1 - e), (src alpha, one)",
     "pink flower emblem over the title in its own colours, yellowing as it pulses"},
    {"none.jpg", 512, 512, K::Caption, B444R, paintCaptionLines,
     "scene 10 id 900: six caption strips, event 1 on top, (zero, 1 - src colour) in 0.75 g0 "
     "and 0.15 g0",
     "white lines on black with blank margins: dark captions"},
    {"orqrevived.jpg", 256, 128, K::Caption, B444, paintCardGroup,
     "scene 9 id 400: credit card 0, (zero, 1 - src colour) in (1, 1, 0.7), fogged",
     "bold white text on black, role and name: a dark card"},
    {"grked.jpg", 256, 128, K::Caption, P444, paintCardVisuals, "scene 9 id 401: credit card 1, as card 0",
     "bold white text on black, role and name: a dark card"},
    {"musbrennic.jpg", 256, 128, K::Caption, B422, paintCardMusic, "scene 9 id 402: credit card 2, as card 0",
     "bold white text on black, role and name: a dark card"},
    {"codetolvan.jpg", 256, 128, K::Caption, P422, paintCardCode, "scene 9 id 403: credit card 3, as card 0",
     "bold white text on black, role and name: a dark card"},

    // ---- film grain layers -----------------------------------------------------
    {"grain.jpg", 256, 256, K::FilmGrain, B420, paintGrainAdditive,
     "scene 9 id 600: grain layer 1, white at alpha a, (src alpha, one)",
     "black with sparse light specks and scratches"},
    {"grain2.jpg", 256, 256, K::FilmGrain, P420, paintGrainAdditive2,
     "scene 9 id 601: grain layer 2, white at alpha b, (src alpha, one)",
     "finer, denser specks and one bright scratch"},
};
// Worked out here because sizeof needs the array with its full length, which only the definition
// has. A new row is counted without further change.
const size_t kPictureCount = sizeof(kPictures) / sizeof(kPictures[0]);

// A row holds file name, builder, use and look. Several uses pick vertices by number, so the order
// in which a builder emits them is part of the result: beams join the first two vertices of a
// triangle, streaks start at every 56th vertex, and sprites sit on every ninth or fourth. In
// mesh1.3dc the corner sprites start at vertex 67, which counted from 0 needs at least 68
// vertices. Reordering or thinning a mesh therefore changes the picture even if its shape stays
// the same. Despite its name, empty.asc holds the wire balls.
const MeshRow kMeshes[] = {
    {"face_child2.3dc", buildHeadMesh,
     "scene 1 slot 201: chrome face, sphere-mapped (envmap5ac.jpg), lit; scene 5 slot 4: fountain "
     "face (envmap5a.jpg), and every 56th vertex starts a streak",
     "a head facing +z, closed, smooth normals"},
    {"mesh1.3dc", buildWireMesh,
     "scene 1 slot 202: beams between the first two vertices of every second triangle, "
     "(0.05, 0.1, 0.2) additive; scene 2 slot 103: beams on the edges of every third triangle, "
     "sparks on them, corner sprites from vertex 67",
     "two open wire cages, one inside the other, at least 68 vertices: the lake sees the outer "
     "one round it, the mirror's camera swings round the inner one"},
    {"geo6.3dc", buildCrystalMesh,
     "scene 1 slot 204: lit crystal, scaled 4.8, seen from above, its light from below",
     "slim faceted crystal, normals turned inward: lit through, the water seen between its prisms"},
    {"geo5.3dc", buildCrystalShellMesh,
     "scene 5 slot 2: a spark sprite per triangle (0.2, 0.55, 0.65) a x, five clusters in the "
     "wire ball's glow pass; then the shell darkens what lies behind, twice",
     "faceted ball"},
    {"round3.3dc", buildRoundMesh, "scene 2 slot 101: points of the light pillars",
     "lobed ring about y, no point on the axis"},
    {"round4.3dc", buildKnotMesh, "scene 5 slot 5: chrome knot and spinning pair, sphere-mapped",
     "torus-knot tube"},
    {"flowers3.3dc", buildFlowerMesh, "scene 2 slot 102: lit flower mesh with sprites on every ninth vertex",
     "seven flowers on stems, z up"},
    {"torus4.3dc", buildTorus4Mesh,
     "scene 5 slot 6: torus cluster, scaled 1.75, sphere-mapped, glow pass, about 1.5 from the eye",
     "small torus: the cluster is seen whole, not as a wall of glow"},
    {"torus5.3dc", buildTorus5Mesh,
     "scene 5 slot 7: torus cluster rings, scaled 1.4, 1.1 and 0.9, sphere-mapped, glow pass",
     "thin small torus"},
    {"hedra1.3dc", buildPolyhedronMesh,
     "scene 6 slot 100: a beam per triangle between its first two vertices, sparks on every "
     "fourth vertex",
     "polyhedron"},
    {"extrat1.asc", buildKnotAsc, "scene 5 list 1001: the ring-garden knot, scale 2, glow pass",
     "slim (3, 4) knot"},
    {"empty.asc", buildWireBallAsc,
     "scene 5 list 1003: the wire balls, sphere-mapped (blob41.jpg), white in the glow pass and "
     "0.4 grey in the window; each object sized by the reader",
     "cage of great circles, a small core with thin needles out to the cage, equator band: from "
     "inside the cage, arcs and rays round a bright middle"},
};
// Counted like the pictures: the size of the whole array over the size of one row, so the table
// must stay an array and not become a pointer.
const size_t kMeshCount = sizeof(kMeshes) / sizeof(kMeshes[0]);

// A bare file name without a folder. The second const fixes the pointer as well as the text, so no
// other code can point it at another track.
const char* const kSoundtrackName = "Brennic-Tidewater.ogg";
// The play position drives the sync events, so the track is also the show's clock: extra silence
// at its start would make the music's accents come after the events they belong to.
const char* const kSoundtrackUses =
    "played once from the start; the show reads its play position for the sync events; the "
    "video's audio is encoded again from it";
// At 126 bpm a beat lasts 60 / 126 = 0.476 s, or 21000 samples at 44.1 kHz. The peak is stated
// after decoding because lossy coding can push it above that of the source. The words about
// sections below expect a section list to follow wherever this text is shown.
const char* const kSoundtrackLook =
    "stereo 44.1 kHz, a little longer than the show: a composed piece in D minor at about 126 bpm, in the "
    "sections below; an accent on every sync event's start; -14 LUFS, true peak under -1 dBTP after decoding";

// Turns a kind into words for people to read. The results are string literals, so they last for
// the whole run and must not be freed. The switch has no default, which lets a compiler warn when
// a new kind is added without a name.
const char* kindName(PictureKind kind) {
    switch (kind) {
    // The three rows of this kind share one painter, as their content is overwritten by screen
    // copies. A sub-image copy writes into storage that already exists, so width and height are
    // what such a row has to get right.
    case K::CaptureTarget: return "capture target";
    // The sprite rows are described as grey or white, so the scene's tint alone sets the colour:
    // grey 0.5 in (0.3, 0.4, 1.9) gives 0.15, 0.2 and 0.95, a clear blue. Colour painted into the
    // file would multiply with that tint.
    case K::Sprite: return "sprite";
    // The kind records one main use, not all of them: blob41.jpg is listed as a sprite, yet scene
    // 5 also lays it as a sphere map on the knot and the wire balls.
    case K::SphereMap: return "sphere map";
    // Wide pictures, 8:1 in each row. In the 512x64 ones that makes eight square frames of 64
    // pixels side by side; the black frame edges of the leaves keep neighbours from bleeding in
    // when filtered.
    case K::Strip: return "strip";
    // Only lumen.jpg: ten cells of 51 pixels take up 510 of the 512 each way, so cell 3 starts at
    // pixel 153, and 2 pixels are left over at the end.
    case K::Atlas: return "atlas";
    // Each mask row comes right after its partner in the table and has the same width and height,
    // so that colour and coverage line up. Change the size of one only together with the other.
    case K::AlphaMask: return "alpha mask";
    // White on black serves both ways of drawing: added, the letters light up; with (zero, 1 - src
    // colour) they darken, and the black ground changes nothing in either case.
    case K::Caption: return "caption";
    // Scene pictures that mostly bring their own colours, so tints stay near white or grey. The
    // figures are kept nearly grey because one scene tints them blue and another draws them as
    // they are.
    case K::Billboard: return "billboard";
    // The three rows need different grounds: superfilm3.jpg is blended over the picture and so is
    // mid grey, while grain.jpg and grain2.jpg are added and so are black between the specks.
    case K::FilmGrain: return "film grain";
    // Rows that repeat or scroll, such as seamless2b.jpg, blasphb1.jpg and s5b.jpg, have to join
    // at opposite edges. envmap3a.jpg is clamped instead and relies on its dark border.
    case K::Pattern: return "pattern";
    }
    // Reached only by a value without a case above, such as a newly added kind; it keeps the
    // result a valid string that can be printed.
    return "?";
}

}  // namespace datagen
