// A folder of the test process's own for files the tests write, removed when the
// run ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/assets_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

class ScratchFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        if (scratchFolder() != "/tmp") std::filesystem::remove_all(scratchFolder(), ignored);
    }
};

// Things a data file's name can stand for that are not files a reader can read to
// an end: a folder, a FIFO with no writer (opening it would wait for ever) and a
// device that never ends. Made once in the scratch folder.
inline const std::vector<std::string>& notRegularFiles() {
    static const std::vector<std::string> paths = [] {
        const std::string folder = scratchFolder() + "/a-folder.dat";
        const std::string fifo = scratchFolder() + "/a-fifo.dat";
        mkdir(folder.c_str(), 0700);
        mkfifo(fifo.c_str(), 0600);
        return std::vector<std::string>{folder, fifo, "/dev/zero"};
    }();
    return paths;
}

inline const auto* const scratchFolderCleanup = ::testing::AddGlobalTestEnvironment(new ScratchFolderCleanup);
