// `demo`: asks for the screen size and the music in the start-up dialog, then plays.

#include "shell/data_folder.h"
#include "shell/show_command_line.h"
#include "shell/start_up.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    startProgram("demo");
    const int status = parseShowCommandLine("demo", argc, argv);
    if (status >= 0) return status;
    if (!enterDataFolder() && !dataFolderReady("demo")) return 1;
    if (!driverFitsMemory(0)) return 1;  // the dialog draws with GL too; the show's own picture is in the measure
    if (!runSetupDialog()) return 1;  // Quit ends the process inside the dialog with 0
    return runShow();
}
