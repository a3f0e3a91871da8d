// Message boxes and dialogs in runs nobody watches.
//
// Every box also goes to stderr as one line ("CAPTION: text", line breaks as
// spaces, and the system's reason in parentheses where there is one), so a run
// without a screen still says what happened.
//
// DEMO_AUTO_ANSWER answers every question and the start-up dialog without showing
// them. The usual spellings count, in any case and with blanks around them ignored:
// yes, y, true, on, 1 answer yes; no, n, false, off, 0 answer no. Unset asks as
// usual. Anything else, an empty or blank value too, is named on stderr, once, and
// asks as usual: a typo must not pass for an answer either way.
#pragma once

namespace platform {

enum class AutoAnswer { None, Yes, No };

// The answer DEMO_AUTO_ANSWER gives, read once per process.
AutoAnswer autoAnswer();

// The answer `value` spells; `recognised` is false for a value that spells none.
AutoAnswer parseAutoAnswer(const char* value, bool* recognised);

// The box's stderr line; `cause` (may be null) goes in parentheses after the text.
void printBox(const char* text, const char* caption, const char* cause = nullptr);

}  // namespace platform
