// What the shell reads from the soundtrack without playing it: Ogg Vorbis or not,
// its length, and whether it is whole. Made from a short encoded file, cut and
// spoilt in the ways a copy can be.

#include "shell/soundtrack_file.h"

#include "ogg_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The folder is made once, at the first call, and the process id in its name keeps runs at the
// same time apart.
std::string folder() {
    static const std::string made = [] {
        const std::string path = ::testing::TempDir() + "soundtrack_file_" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return made;
}

// A file that cannot be opened gives an empty result, which the size check in the test catches.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string writeAll(const std::string& name, const Bytes& bytes) {
    const std::string path = folder() + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before its path is handed on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Where the last page starts.
size_t lastPageAt(const Bytes& b) {
    // Searches backwards, starting four bytes from the end so that the comparison stays inside the
    // buffer. The input must hold at least four bytes or the unsigned start wraps round. Offset 0
    // is not tested: it is the answer when no later page is found.
    for (size_t at = b.size() - 4; at > 0; --at)
        if (b[at] == 'O' && b[at + 1] == 'g' && b[at + 2] == 'g' && b[at + 3] == 'S') return at;
    return 0;
}

struct Case {
    const char* name;
    std::string path;
    const char* problem;  // null: usable
    bool complete;
    double minSeconds, maxSeconds;
};

TEST(SoundtrackFile, SaysWhetherItIsUsableWholeAndHowLong) {
    const std::string whole = folder() + "/whole.ogg";
    ASSERT_TRUE(writeTestOgg(whole, 22050, 2, 3.0));
    const Bytes bytes = readAll(whole);
    ASSERT_GT(bytes.size(), 4096u);

    Bytes cut = bytes;
    // Keeps the first 100 bytes of the last page, whereas the next case drops that page entirely.
    cut.resize(lastPageAt(bytes) + 100);
    Bytes lastPageMissing = bytes;
    lastPageMissing.resize(lastPageAt(bytes));
    Bytes withJunkAfter = bytes;
    withJunkAfter.insert(withJunkAfter.end(), 100, 0x55);
    const std::string fifo = folder() + "/fifo.ogg";
    // A blocking open of a FIFO that has no writer waits for one, so this case also shows that the
    // inspection returns without such a wait.
    mkfifo(fifo.c_str(), 0600);

    // The sound lasts 3 seconds, so a whole file must report that within 0.01, while a shortened
    // one must give a smaller but still useful length.
    const Case cases[] = {
        {"whole", whole, nullptr, true, 2.99, 3.01},
        {"cut inside its last page", writeAll("cut.ogg", cut), nullptr, false, 0.5, 2.99},
        {"cut at its last page", writeAll("last.ogg", lastPageMissing), nullptr, false, 0.5, 2.99},
        {"bytes after its end", writeAll("junk.ogg", withJunkAfter), nullptr, true, 2.99, 3.01},
        {"empty", writeAll("empty.ogg", {}), "the file is empty", false, 0, 0},
        {"text", writeAll("text.ogg", Bytes(3000, 'a')), "not an Ogg Vorbis file", false, 0, 0},
        {"only the first page", writeAll("first.ogg", Bytes(bytes.begin(), bytes.begin() + 58)), "it holds no sound",
         false, 0, 0},
        {"missing", folder() + "/none.ogg", "cannot open", false, 0, 0},
        {"a FIFO", fifo, "not a regular file", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundtrackFile file = inspectSoundtrack(c.path.c_str());
        // For an unusable file the message alone is checked; the length and the complete flag in
        // its row are not compared.
        if (c.problem) {
            EXPECT_STREQ(file.problem, c.problem);
            continue;
        }
        EXPECT_EQ(file.problem, nullptr) << file.problem;
        EXPECT_EQ(file.complete, c.complete);
        EXPECT_GE(file.seconds, c.minSeconds);
        EXPECT_LE(file.seconds, c.maxSeconds);
    }
}

}  // namespace
