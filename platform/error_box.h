// What a windowed program said on stderr, as the text of one message box.
//
// A windowed program on Windows started from the desktop has no console, so what it
// says on stderr reaches nobody. There the stream is held back (win32/error_box.cpp)
// and, when the program ends with a failure status, shown in one box captioned
// "ERROR" (exclamation icon, OK), holding the lines Linux prints on stderr.
//
// - Only a failure status shows it: the notes of a run that went well (a silent
//   soundtrack, a stop while loading) are for a console; the line saying why the
//   program ended is what nobody may miss.
// - Nothing is shown when DEMO_AUTO_ANSWER answers the boxes: nobody is watching.
// - A box shown while the program ran does not come again: it was read then.
// - Line ends become '\n' and the last one goes. A text longer than the box holds
//   keeps its last lines, after a line "...": the failure comes last.
#pragma once

#include <cstddef>

namespace platform {

constexpr const char* kErrorBoxCaption = "ERROR";

// The box's text in `out` for what a program ending with `status` said (`length`
// bytes of `said`); null when no box is due (status 0, boxes answered
// automatically, or nothing but blanks said). `capacity` is at least 8.
const char* errorBoxText(const char* said, std::size_t length, int status, bool answeredAutomatically, char* out,
                         std::size_t capacity);

}  // namespace platform
