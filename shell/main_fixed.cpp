// `demo-fixed`: starts at once in 800x600 with music.

#include "shell/data_folder.h"
#include "shell/show_command_line.h"
#include "shell/start_up.h"
#include "shell/window.h"

// Parses the command line first and ends with its status if that is zero or more; sets
// highResolution before runShow takes over.
int main(int argc, char** argv) {
    startProgram("demo-fixed");
    const int status = parseShowCommandLine("demo-fixed", argc, argv);
    if (status >= 0) return status;
    if (!enterDataFolder() && !dataFolderReady("demo-fixed")) return 1;
    highResolution = true;
    return runShow();
}
