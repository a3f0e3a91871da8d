// `demo-fixed`: starts at once in 800x600 with music.

#include "shell/window.h"

int main() {
    highResolution = true;
    return runShow();
}
