// The soundtrack's music, written for the show: a score of notes for the
// synthesiser's instruments, laid on the show's timeline.
//
// The piece is in D minor at about 126 beats a minute (the reef moves to F
// major). Its sections follow the scene windows: an intro that builds, grooves
// for the energetic scenes, a breakdown, builds and drops, a calmer reef and a
// finale that ends on one chord. `sections()` lists them with their times.
//
// Decisions
// - A tempo map, not one tempo: the beat is anchored at the sync events, and
//   between two anchors it runs evenly. The events of a section thus fall exactly
//   on its beats (or on the half beat, in the reef's burst), so the beat grid and
//   the accents agree to the sample. Between anchors the tempo stays between
//   124.9 and 126.9 beats a minute; one bar of five beats before the blob drop
//   holds the silence that the events' spacing leaves there.
// - Every sync event gets an accent chosen for its scene (a drop, a crash, a cut,
//   a pulse, a stop, a caption note, a hit). The other voices leave accents
//   room: no note of theirs starts within 30 ms of an accent unless it starts with
//   it, and drums and plucked voices are silent in the 100 ms before one.
// - The score is tables: chords one a bar, drum steps as strings of sixteenth
//   notes, melodies and bass lines as tokens (see composition.cpp), so the music
//   reads as music.
#pragma once

#include <cstddef>
#include <vector>

namespace music {

// The instruments of the score (how each sounds is in soundtrack.cpp).
enum class Part {
    Kick, Snare, Clap, Rim, ClosedHat, OpenHat, Shaker, Ride, Crash, Tom, Impact, Riser,
    Sub, Bass, Acid, Pad, Stab, Keys, Arp, Lead, Flute, Bell, Pluck,
};
constexpr int kPartCount = static_cast<int>(Part::Pluck) + 1;

struct ScoreNote {
    Part part;
    double time;      // s
    double length;    // s
    double pitch;     // MIDI note (drums: 60 plays the drum as it is made)
    double velocity;  // 0..1
    double bright;    // octaves of filter (or FM index) above the instrument's own
    double pan;       // -1..1, added to the instrument's place
    bool accent;      // sounds a sync event
};

struct SectionInfo {
    const char* name;
    double start, end;  // s
    int bars;
    double bpm;         // mean over the section
    const char* key;
    const char* plays;
};

std::vector<SectionInfo> sections();

// The beat grid: seconds at a beat count (beat 0 at 0 s), and beats a minute.
double timeAtBeat(double beat);
double bpmAt(double seconds);

// The time of the accent for each of the show's sync events (table order).
double accentTime(size_t event);

// The last note's start: the final chord. The music has died away 7 s later.
double finalChordTime();

// The piece's dynamic arc: a gain (dB) for the whole mix at a time, so that
// the quiet sections are quiet and the builds grow into their drops.
double levelAt(double seconds);

// Every note of the piece, sorted by start time.
std::vector<ScoreNote> compose();

}  // namespace music
