// `demo-capture`: renders any moment of the show to PNG files or a video, or times it.

#include "shell/capture.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
    startProgram("demo-capture");
    CaptureOptions options;
    const int status = parseCaptureOptions(argc, argv, &options);
    if (status != kCaptureGoesAhead) return status;
    return runCapture(options);
}
