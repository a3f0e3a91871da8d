// A folder of the test process's own for files the tests write, removed when the
// run ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

inline const auto* const scratchFolderCleanup = ::testing::AddGlobalTestEnvironment(new ScratchFolderCleanup);
