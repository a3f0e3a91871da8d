// The sound module: the six calls the show makes to play its soundtrack once and
// to read the play position that its sync events follow.
//
// - Loading an Ogg Vorbis file reads its bytes and headers (libvorbisfile) and no
//   more: the device callback decodes as it plays, a buffer at a time, so nothing
//   waits for the whole file to be decoded and no decoded copy is kept. A file
//   already at the mixing rate in stereo goes to the device as it comes out of the
//   decoder; any other is converted on the way.
// - The play position is the number of samples the device has consumed, counted
//   at the file's own rate; between device callbacks it is carried forward by the
//   clock, so it moves smoothly and never goes backwards. After the end of the
//   file it stays at the file's length (the soundtrack plays once). What cannot
//   be decoded plays as silence and the position runs on through it.
// - With no audio device, FSOUND_Init falls back to a silent output whose
//   position still advances in real time, so the show and its sync run anywhere.
//   It fails only when even that is impossible.
// - A channel with nothing playing reports position 0 and the mixing rate, so
//   the rate is never 0.
// - Only channel 0 exists: the show plays one sound.
// - closeSound stops the output and releases the device and the sample; the
//   process must call it before anything the callback reads goes away. FSOUND_Init
//   arranges for it to run at exit too, for the ways out that end the process
//   without returning to the shell.
#pragma once

struct FSOUND_SAMPLE;

// Mode bits the show passes (16-bit signed mono "normal" load; loop off).
constexpr unsigned FSOUND_LOOP_OFF = 0x1;
constexpr unsigned FSOUND_NORMAL = 0x130;
constexpr unsigned FSOUND_INIT_GLOBALFOCUS = 0x2;
constexpr int FSOUND_FREE = -1;

bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned flags);
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* fileName, unsigned mode, int offset);
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode);
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
unsigned FSOUND_GetCurrentPosition(int channel);
int FSOUND_GetFrequency(int channel);

namespace platform {
// True when FSOUND_Init found no audio device and plays into silence.
bool soundIsSilent();
// True once a sample has been started on channel 0.
bool soundIsPlaying();
// Why the last FSOUND_Sample_Load returned null ("not found", "not an Ogg Vorbis
// file", ...); null after a load that worked.
const char* soundLoadFailure();
// Stops the output, closes the device and frees the sample; sample handles are
// invalid afterwards. FSOUND_Init may be called again. Harmless when nothing is open.
void closeSound();
}  // namespace platform
