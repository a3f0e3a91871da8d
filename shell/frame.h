// The frame step: advances the show's clock, reads the cursor and the music,
// drives the sync envelope, asks the timeline who is on screen, renders them,
// and writes the statistics line into the title.
//
// Where it reads time, the music position, the cursor and where it writes the
// title is one table of functions (frameSources), together with how the music is
// started: the live show uses the platform, while capture and tests put their
// own clock and music in.
#pragma once

#include "scenes/scene.h"

struct FrameSources {
    void (*startMusic)();
    double (*readClock)();
    unsigned (*getPosition)(int channel);
    int (*getFrequency)(int channel);
    void (*getCursorPos)(int* x, int* y);
    void (*setTitle)(const char* title);
};

extern FrameSources frameSources;

// Clock state, seconds.
extern double lastClock;
extern double frameDelta;
extern double demoTime;
extern double fpsTime;
extern int fpsFrames;
extern double syncTime;

extern FrameInfo frameInfo;
extern Envelope syncEnvelope;

constexpr double kShowLength = 314.0;

// False once the show is over.
bool frameStep();

// The title line: a 100-byte buffer, 86 blanks then zeros, with five labelled
// numbers at fixed columns. `title` receives all 100 bytes.
constexpr int kTitleSize = 100;
void buildTitle(char title[kTitleSize], double mouseX, double mouseY, double time, double rate, double aux);
void updateTitle(double aux);

// Six significant digits in the general style: exponent form below 0.1 or from
// 1e6 up (three exponent digits), trailing zeros dropped, the point always kept.
// Writes at most 16 bytes including the terminator; returns the length.
int formatGeneral(double value, char out[16]);
