// The folders the programs look in for the data pack, in order.

#include "shell/data_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string joined(const std::vector<std::string>& folders) {
    std::string out;
    for (const std::string& folder : folders) out += (out.empty() ? "" : " | ") + folder;
    return out;
}

TEST(DataFolder, FoldersTriedInOrder) {
    struct Case {
        const char* working;
        const char* executable;
        char separator;
        const char* tried;
    } cases[] = {
        // Installed: the games layout.
        {"/home/u", "/usr/games/demo", '/', "/home/u | /usr/share/games/tidewater | /usr/games | /usr/games/data"},
        // Installed into a scratch root, or an unpacked archive: found from the program.
        {"/tmp/empty", "/tmp/root/usr/games/demo-capture", '/',
         "/tmp/empty | /tmp/root/usr/share/games/tidewater | /tmp/root/usr/games | /tmp/root/usr/games/data"},
        // The build tree: build/data beside the program.
        {"/src", "/src/build/demo", '/', "/src | /src/share/games/tidewater | /src/build | /src/build/data"},
        // Started in the program's own folder: tried once.
        {"/usr/games", "/usr/games/demo", '/', "/usr/games | /usr/share/games/tidewater | /usr/games/data"},
        {"/", "/demo", '/', "/ | /share/games/tidewater | /data"},
        // Windows: the zip's folder beside the program.
        {"C:\\Users\\u", "C:\\Games\\tidewater\\demo.exe", '\\',
         "C:\\Users\\u | C:\\Games\\share\\games\\tidewater | C:\\Games\\tidewater | C:\\Games\\tidewater\\data"},
        {"C:\\", "C:\\demo.exe", '\\', "C:\\ | C:\\data"},
        // Where the system does not say where the program is, only the working folder.
        {"/home/u", "", '/', "/home/u"},
        {"", "/usr/games/demo", '/', "/usr/share/games/tidewater | /usr/games | /usr/games/data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(dataFolderCandidates(c.working, c.executable, c.separator)), c.tried) << c.executable;
}

}  // namespace
