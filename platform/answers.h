// Message boxes and dialogs in runs nobody watches.
//
// Every box also goes to stderr as one line ("CAPTION: text", line breaks as
// spaces), so a run without a screen still says what happened. DEMO_AUTO_ANSWER=yes
// or no in the environment answers every question and the start-up dialog without
// showing them; any other value counts as unset.
#pragma once

namespace platform {

enum class AutoAnswer { None, Yes, No };

AutoAnswer autoAnswer();
void printBox(const char* text, const char* caption);

}  // namespace platform
