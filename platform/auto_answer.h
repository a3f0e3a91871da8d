// DEMO_AUTO_ANSWER: the answer that question boxes and the start-up dialog get
// without being shown, so that runs nobody watches never wait for a person.
//
// The usual spellings count, in any case and with blanks around them ignored: yes,
// y, true, on, 1 answer yes; no, n, false, off, 0 answer no. Unset or empty asks as
// usual. Anything else is named on stderr, once, and asks as usual: a typo must not
// pass for an answer either way.
#pragma once

namespace platform {

enum class AutoAnswer { None, Yes, No };

// The answer DEMO_AUTO_ANSWER gives, read once per process.
AutoAnswer autoAnswer();

// The answer `value` spells; `recognised` is false for a value that spells none.
AutoAnswer parseAutoAnswer(const char* value, bool* recognised);

}  // namespace platform
