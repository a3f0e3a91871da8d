// frames.txt's writer: a line goes on disk whole or not at all. A file-size limit
// makes the disk "full" part-way through a line, which is how a real full disk cuts
// one (the probe found "frame-000158.p" at the end of a list).

#include "platform/line_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Limits the size of every file this process writes, for the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_;
    void (*previousHandler_)(int);
};

TEST(LineFile, ALineThatDoesNotFitIsTakenBackWhole) {
    const std::string path = ::testing::TempDir() + "line_file_" + std::to_string(getpid());
    const std::string first = "frame-000157.png 26.166667\n";
    const std::string second = "frame-000158.png 26.333333\n";
    platform::LineFile file;
    ASSERT_TRUE(file.open(path));
    {
        FileSizeLimit limit(first.size() + 14);  // room for the first line and 14 bytes
        ASSERT_TRUE(file.append(first));
        errno = 0;
        EXPECT_FALSE(file.append(second));
        EXPECT_EQ(errno, EFBIG);  // the reason is kept for the message
    }
    EXPECT_EQ(contents(path), first);
    ASSERT_TRUE(file.append(second));  // room again: the file goes on from its last whole line
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(path), first + second);
    std::remove(path.c_str());
}

TEST(LineFile, OpeningEmptiesTheFileAndAFileThatCannotBeMadeSaysWhy) {
    const std::string path = ::testing::TempDir() + "line_file_again_" + std::to_string(getpid());
    {
        std::ofstream old(path);
        old << "left over from an earlier run\n";
    }
    platform::LineFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.append("one\n"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(path), "one\n");
    std::remove(path.c_str());

    errno = 0;
    EXPECT_FALSE(file.open("/nonexistent/folder/frames.txt"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.append("x\n"));
}

}  // namespace
