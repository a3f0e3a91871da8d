// The Windows build's dialog resource holds the same dialog as the table the Linux
// build draws: resource 101, and each control's kind, id, text and place in order.

#include "resources/setup_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct RcControl {
    std::string keyword;
    std::string text;
    int id, x, y, width, height;
};

const char* keywordOf(resources::ControlKind kind) {
    switch (kind) {
        case resources::ControlKind::GroupBox: return "GROUPBOX";
        case resources::ControlKind::AutoRadioButton: return "AUTORADIOBUTTON";
        case resources::ControlKind::DefPushButton: return "DEFPUSHBUTTON";
        case resources::ControlKind::PushButton: return "PUSHBUTTON";
    }
    // Reached for a value outside the four cases. The control pattern needs at least one capital
    // letter, so an empty keyword equals no parsed one and the comparison fails.
    return "";
}

TEST(DialogResource, HoldsTheTablesControls) {
    std::ifstream in(SETUP_DIALOG_RC);
    ASSERT_TRUE(in) << SETUP_DIALOG_RC;
    const std::regex dialog(R"(^(\d+)\s+DIALOGEX\b)");
    // The delimiter re is needed because the pattern contains a parenthesis followed by a quote,
    // which would end a plain raw string. The id may be negative, the four place numbers may not,
    // and whatever follows them is ignored.
    const std::regex control(
        R"re(^\s*([A-Z]+)\s+"([^"]*)"\s*,\s*(-?\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))re");
    // Stays 0 when no header line matches; with several, the last one wins.
    int dialogId = 0;
    std::vector<RcControl> controls;
    // Matching goes line by line, so a control has to stand on one line from keyword to height to
    // be counted.
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, dialog)) dialogId = std::stoi(m[1]);
        if (std::regex_search(line, m, control)) {
            controls.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                                std::stoi(m[7])});
        }
    }
    EXPECT_EQ(dialogId, resources::kSetupDialogId);
    // Fatal on a mismatch, because the loop below indexes controls by the table's count.
    ASSERT_EQ(static_cast<int>(controls.size()), resources::kSetupDialogControlCount);
    for (int i = 0; i < resources::kSetupDialogControlCount; ++i) {
        const resources::DialogControl& want = resources::kSetupDialog[i];
        const RcControl& got = controls[i];
        SCOPED_TRACE(want.text);
        EXPECT_EQ(got.keyword, keywordOf(want.kind));
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
    }
}

}  // namespace
