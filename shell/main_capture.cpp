// `demo-capture`: renders any moment of the show to PNG files or a video, or times it.

#include "shell/capture.h"
#include "shell/data_folder.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
    startProgram("demo-capture");
    // The data folder is entered first, so that the outputs are checked against the
    // pack the run reads; paths on the command line keep the user's folder.
    enterDataFolder();
    CaptureOptions options;
    const int status = parseCaptureOptions(argc, argv, &options);
    if (status != kCaptureGoesAhead) return status;
    return runCapture(options);
}
