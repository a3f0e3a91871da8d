// The show's score as data: when each scene is on screen, how fast each scene's
// clock runs, and the sync events read against the music. The timeline builds
// itself from these tables, and the data-pack generator puts the soundtrack's
// accents on the events' start times from the same tables, so the two cannot
// drift apart. Plain data, no dependencies.
#pragma once

constexpr int kSceneCount = 11;
constexpr int kEventCount = 55;

struct SyncEvent {
    double start;
    double end;
    int number;
};

struct SceneWindow {
    double start;
    double end;
};

inline constexpr SceneWindow kShowSceneWindows[kSceneCount] = {
    {0.0, 31.9},     {31.9, 62.2},   {62.2, 123.0},  {92.5, 128.0},
    {105.7, 123.5},  {123.5, 215.1}, {215.1, 245.1}, {245.1, 275.0},
    {264.7, 308.0},  {291.6, 1310.0}, {59.0, 66.0},
};

// Several scales are single-precision numbers widened to double; that is part of
// how the show's clocks run, so they stay floats here.
inline constexpr double kShowTimeScales[kSceneCount] = {
    0.993f, 0.972f, 1.08f, 0.896f, 0.922, 1.0, 0.965f, 1.0, 1.0, 1.05f, 1.0,
};

inline constexpr SyncEvent kShowSyncEvents[kEventCount] = {
    {17.087, 28.511, 11},   {32.3, 34.0, 11},       {34.209, 36.0, 6},      {38.008, 39.0, 11},
    {41.825, 43.732, 1},    {43.732, 48.0, 11},     {47.535, 49.441, 2},    {51.352, 55.156, 3},
    {58.968, 60.008, 8},    {93.78, 95.683, 9},     {95.683, 97.583, 9},    {97.583, 99.494, 9},
    {99.494, 101.397, 9},   {101.394, 103.297, 9},  {103.297, 105.211, 9},  {105.211, 107.106, 9},
    {107.106, 109.02, 9},   {109.02, 110.923, 9},   {110.923, 112.83, 9},   {184.813, 185.44, 1},
    {185.44, 186.637, 2},   {186.637, 187.347, 3},  {187.347, 188.544, 4},  {188.544, 189.263, 5},
    {189.263, 190.451, 6},  {190.451, 191.165, 7},  {191.165, 192.357, 7},  {112.83, 114.733, 5},
    {70.406, 72.317, 6},    {68.5, 70.406, 1},      {247.599, 248.55, 1},   {249.492, 250.443, 1},
    {251.399, 252.35, 1},   {253.31, 254.257, 1},   {255.212, 256.168, 1},  {257.105, 258.07, 1},
    {259.026, 259.977, 1},  {260.919, 261.397, 1},  {262.829, 263.78, 1},   {264.733, 265.688, 1},
    {266.635, 267.6, 1},    {215.205, 216.64, 20},  {219.02, 220.444, 20},  {222.829, 224.258, 20},
    {226.633, 228.062, 20}, {230.442, 231.871, 20}, {234.265, 235.685, 20}, {238.065, 239.021, 20},
    {241.879, 243.303, 20}, {60.008, 60.303, 1},    {60.303, 61.166, 2},    {61.166, 61.386, 3},
    {61.386, 62.261, 4},    {62.261, 62.594, 5},    {62.594, 66.0, 6},
};

