// The README's table of scenes is the timeline's: every scene once, in the order the
// show first shows them, with its registry name and the seconds it is on screen
// (a window past the show's end is cut at the end).

#include "shell/frame.h"
#include "shell/registry.h"
#include "shell/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string scene, name, onScreen;
};

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the table under "## The scenes", up to the next section.
std::vector<Row> readmeRows() {
    std::ifstream readme(README_PATH);
    std::vector<Row> rows;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## The scenes";
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream cellStream(line.substr(1));
        for (std::string cell; std::getline(cellStream, cell, '|');) cells.push_back(trimmed(cell));
        if (cells.size() < 3 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0]))) continue;
        rows.push_back(Row{cells[0], cells[1], cells[2]});
    }
    return rows;
}

TEST(Readme, TheScenesTableIsTheTimeline) {
    std::vector<int> order(kSceneCount);
    for (int k = 0; k < kSceneCount; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return kShowSceneWindows[a].start < kShowSceneWindows[b].start;
    });
    const std::vector<Row> rows = readmeRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSceneCount)) << "rows in the README's scene table";
    for (int i = 0; i < kSceneCount; ++i) {
        const int k = order[i];
        char onScreen[64];
        std::snprintf(onScreen, sizeof onScreen, "%.1f to %.1f s", kShowSceneWindows[k].start,
                      std::min(kShowSceneWindows[k].end, kShowLength));
        EXPECT_EQ(rows[i].scene, std::to_string(k)) << "row " << i + 1;
        EXPECT_EQ(rows[i].name, sceneRegistry[k].name) << "scene " << k;
        EXPECT_EQ(rows[i].onScreen, onScreen) << "scene " << k;
    }
}

}  // namespace
