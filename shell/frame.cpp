// The frame step and the title line.

#include "shell/frame.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "shell/load.h"
#include "shell/registry.h"
#include "shell/timeline.h"
#include "shell/window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Advances the show by one frame per call and reports its state in the window title. Time enters
// through frameSources: clock differences add up to demoTime, which picks the active scenes, while
// the music position, or demoTime when music is off, gives syncTime for the event lookup. A new
// event restarts syncEnvelope, a matching rule turns that into frameInfo.aux, and the scenes and
// then the title receive it. The state lives in globals, and the last load step reads lastClock
// from the same table and zeroes demoTime, so a replacement table must be in place before loading.
FrameSources frameSources = {
    startMusic, platform::readClock, FSOUND_GetCurrentPosition, FSOUND_GetFrequency, platform::getCursorPos,
    platform::setWindowTitle,
};

double lastClock = 0.0;
double frameDelta = 0.0;
double demoTime = 0.0;
double fpsTime = 0.0;
int fpsFrames = 0;
double syncTime = 0.0;

FrameInfo frameInfo;
Envelope syncEnvelope;

namespace {

// Which events drive the shell's envelope, and how.
struct AuxRule {
    int eventNumber;
    // Takes the envelope, demo time, shape and rate in that order, unlike the field order below.
    double (*evaluate)(const Envelope&, double, double, double);
    double rate;
    double shape;
};

constexpr AuxRule kAuxRules[] = {
    {11, dampedCosine, 44.0, 1.4},
    {9, hyperbolicDecay, 1.0, 7.7},
    {20, hyperbolicDecay, 1.0, 6.7},
};

}  // namespace

bool frameStep() {
    int cursorX = 0;
    int cursorY = 0;
    frameSources.getCursorPos(&cursorX, &cursorY);

    // Before 263.7 s the scenes clear for themselves (or choose not to).
    if (demoTime > 263.7 || sceneSelector != -1) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    frameDelta = frameSources.readClock() - lastClock;
    lastClock = frameSources.readClock();
    // A clock that steps back counts as no time passed, so demoTime never decreases here.
    if (frameDelta < 0.0) frameDelta = 0.0;

    fpsTime += frameDelta;
    fpsFrames += 1;
    demoTime += frameDelta;
    if (fpsTime > 2.0) {
        fpsFrames = 0;
        fpsTime = 0.0;
    }

    frameInfo.masterLevel = 1.0;
    // Cursor position (400, 300) maps to 0; x = 800 gives 400 * 0.0075 = 3.0 and y = 600 gives 300
    // * 0.01 = 3.0.
    frameInfo.mouseX = (cursorX - 400) * 0.0075;
    frameInfo.mouseY = (cursorY - 300) * 0.01;

    timeline.activeScenesAt(demoTime);
    int active[kSceneCount];
    const int activeCount = timeline.activeCount;
    for (int i = 0; i < kSceneCount; ++i) active[i] = timeline.activeScenes[i];

    const unsigned position = frameSources.getPosition(0);
    const int frequency = frameSources.getFrequency(0);
    if (musicEnabled) {
        // Samples over samples per second: 441000 / 44100 gives 10 s. A rate of zero or less
        // yields 0 instead of a division by zero.
        syncTime = frequency > 0 ? static_cast<double>(position) / static_cast<double>(frequency) : 0.0;
    } else {
        syncTime = demoTime;
    }

    const EventLookup event = timeline.lookupEvent(syncTime);
    frameInfo.eventNumber = event.number;
    if (event.isNew) {
        syncEnvelope.triggered = true;
        syncEnvelope.anchor = demoTime;  // always demo time, even when the music found the event
    }
    // With no matching rule, aux keeps its last value, and the scenes and the title get that.
    for (const AuxRule& rule : kAuxRules) {
        if (rule.eventNumber == frameInfo.eventNumber) {
            frameInfo.aux = rule.evaluate(syncEnvelope, demoTime, rule.shape, rule.rate);
        }
    }

    dispatchScenes(active, activeCount, frameDelta, &frameInfo);

    updateTitle(frameInfo.aux);
    // Tested after rendering, so the frame that passes the show's length is still drawn.
    return !(demoTime > kShowLength);
}

// ---- title line -----------------------------------------------------------------

int formatGeneral(double value, char out[16]) {
    if (value == 0.0) {
        std::strcpy(out, "0.");
        return 2;
    }
    if (!std::isfinite(value)) return std::snprintf(out, 16, "%g", value);
    // Round to six significant digits first: the rounded exponent picks the form.
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.5e", value);
    const bool negative = scientific[0] == '-';
    const char* mantissa = scientific + (negative ? 1 : 0);
    char digits[7];
    digits[0] = mantissa[0];
    for (int i = 0; i < 5; ++i) digits[i + 1] = mantissa[2 + i];
    digits[6] = '\0';
    int exponent = 0;
    // Offset 8 skips the digit, the point, five decimals and the "e", and lands on the exponent's
    // sign.
    std::sscanf(mantissa + 8, "%d", &exponent);
    int significant = 6;
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    int n = 0;
    if (negative) out[n++] = '-';
    // 0.05 becomes "5.e-002"; the longest result, such as "-1.23456e-100", has 13 characters.
    if (exponent < -1 || exponent >= 6) {
        out[n++] = digits[0];
        out[n++] = '.';
        for (int i = 1; i < significant; ++i) out[n++] = digits[i];
        n += std::snprintf(out + n, 16 - n, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        return n;
    }
    if (exponent == -1) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 0; i < significant; ++i) out[n++] = digits[i];
    } else {
        // Whole digits come from the untrimmed array: 1500 has two significant digits, yet prints
        // all four as "1500.".
        for (int i = 0; i <= exponent; ++i) out[n++] = digits[i];
        out[n++] = '.';
        for (int i = exponent + 1; i < significant; ++i) out[n++] = digits[i];
    }
    out[n] = '\0';
    return n;
}

namespace {

// Stops before the last byte, which buildTitle has zeroed, so the title stays terminated.
void place(char title[kTitleSize], int column, const char* text, int length) {
    for (int i = 0; i < length && column + i < kTitleSize - 1; ++i) title[column + i] = text[i];
}

void placeNumber(char title[kTitleSize], int column, double value) {
    char number[16];
    const int length = formatGeneral(value, number);
    place(title, column, number, length);
}

}  // namespace

void buildTitle(char title[kTitleSize], double mouseX, double mouseY, double time, double rate, double aux) {
    std::memset(title, ' ', 86);
    // The Aux number starts at column 84 and overwrites these zeros, so the string ends right
    // after its last character.
    std::memset(title + 86, 0, kTitleSize - 86);
    place(title, 0, "X:", 2);
    placeNumber(title, 3, mouseX);
    place(title, 20, "Y:", 2);
    placeNumber(title, 23, mouseY);
    place(title, 40, "Time:", 5);
    placeNumber(title, 45, time);
    place(title, 60, "Fps:", 4);
    placeNumber(title, 64, rate);
    place(title, 80, "Aux:", 4);
    placeNumber(title, 84, aux);
}

void updateTitle(double aux) {
    char title[kTitleSize];
    // The floor of 0.01 s keeps the division finite when fpsTime has just restarted at 0.
    const double rate = fpsFrames / (fpsTime > 0.01 ? fpsTime : 0.01);
    buildTitle(title, frameInfo.mouseX, frameInfo.mouseY, demoTime, rate, aux);
    frameSources.setTitle(title);
}
