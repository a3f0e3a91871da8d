// What only a browser page offers the shell, beside the platform interface.
#pragma once

namespace platform {

// Opens (or resumes) the page's audio output. Browsers allow it only while a click
// or key of the user's is being handled, so the shell calls it when Run is pressed;
// false when the browser has no Web Audio. With a soundtrack named, the browser
// starts decoding it at once, while the show loads; FSOUND_Sample_Load of that file
// then takes the decoded sound.
bool openSoundOutput(const char* soundtrack);
// Whether the soundtrack openSoundOutput named is still being decoded.
bool soundtrackDecoding();

// Hands a captured frame to the page: width x height RGB rows, bottom row first,
// shown as a PNG (a data URL in #frame, for tests and anyone comparing); `label`
// names the moment.
void handOutFrame(const unsigned char* rgb, int width, int height, const char* label);

// Leaves main without ending the program: the page's events and animation frames
// carry it on from here.
[[noreturn]] void returnToPage();

}  // namespace platform
