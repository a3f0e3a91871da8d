// Frames of any size from the show's 4:3 picture.
//
// The show is drawn at 4:3. A frame of another shape gets the largest centred 4:3
// picture that fits, between black bars, so frames and videos are exactly the size
// asked for. With supersampling the picture is drawn N times larger in each
// direction and filtered down (the mean of each N x N block), which smooths edges.
// Rows run bottom first, as GL reads them back.
#pragma once

struct FrameFit {
    int width = 800, height = 600;               // the frame
    int pictureWidth = 800, pictureHeight = 600;  // the 4:3 picture inside it
    int left = 0, bottom = 0;                     // where the picture starts
    int supersample = 1;
    int renderWidth() const { return pictureWidth * supersample; }
    int renderHeight() const { return pictureHeight * supersample; }
};

// The largest side any renderer draws into here (Mesa's software renderer's).
constexpr int kLargestFrameSide = 16384;

// "1920x1080", in decimal digits: both sides from 320x240 up to kLargestFrameSide.
// False, and the sides untouched, for anything else.
bool parseFrameSize(const char* text, int* width, int* height);

// The fit for a frame of width x height with the picture drawn `supersample` times larger.
FrameFit fitFrame(int width, int height, int supersample);

// Filters the rendered picture (renderWidth x renderHeight RGB) down and lays it into
// `frame` (width x height RGB) between black bars.
void composeFrame(const FrameFit& fit, const unsigned char* rendered, unsigned char* frame);
