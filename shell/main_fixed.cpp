// `demo-fixed`: starts at once in 800x600 with music.

#include "shell/start_up.h"
#include "shell/window.h"

int main() {
    startProgram("demo");
    highResolution = true;
    return runShow();
}
