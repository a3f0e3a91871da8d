// The soundtrack's score (see composition.h).
// Sections: tempo map | notation (pitches, chords, steps, tokens) | writer |
// patterns | sections, one writer each | accents | leaving room | compose
//
// Notation
// - Steps: one character a sixteenth note, 16 a bar: '.' rest, '1'..'9' a hit at
//   that velocity (9 is full), '-' holds the note before (for chords and pads).
// - Tokens: space-separated, one a sixteenth: a note name ("D5", "Bb4", "C#5"),
//   '-' holds, '.' rests, '|' is a bar line (checked, not counted).
// - Chord tones: tokens "0".."4" pick the chord's tones from the bottom ('^' an
//   octave up, '_' down, '!' accented), with '-' and '.' as above.
#include "composition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/score.h"

namespace music {

// ---- tempo map -----------------------------------------------------------------

namespace {

// A sync event that a beat falls on (-1: the start of the track, at 0 s).
struct Anchor {
    int event;
    double beat;
};

// The beats of the piece that carry events. Bars are four beats from beat 0,
// except that the bar of five beats at 192 puts the blob drop (event 9) on a
// downbeat; the burst's events 20..26 fall on beats and on the half beat after
// the second beat of a bar.
constexpr Anchor kAnchors[] = {
    {-1, 0},    {0, 36},    {1, 68},    {2, 72},    {3, 80},    {4, 88},    {5, 92},    {6, 100},
    {7, 108},   {8, 124},   {29, 144},  {28, 148},  {9, 197},   {10, 201},  {11, 205},  {12, 209},
    {13, 213},  {14, 217},  {15, 221},  {16, 225},  {17, 229},  {18, 233},  {27, 237},  {20, 390.5},
    {21, 393},  {22, 394.5}, {23, 397}, {24, 398.5}, {25, 401}, {26, 402.5}, {41, 453}, {42, 461},
    {43, 469},  {44, 477},  {45, 485},  {46, 493},  {47, 501},  {48, 509},  {30, 521},  {31, 525},
    {32, 529},  {33, 533},  {34, 537},  {35, 541},  {36, 545},  {37, 549},  {38, 553},  {39, 557},
    {40, 561},
};
constexpr size_t kAnchorCount = sizeof(kAnchors) / sizeof(kAnchors[0]);
constexpr double kTailSecondsPerBeat = 60.0 / 126.0;  // after the last event

double anchorTime(size_t i) { return kAnchors[i].event < 0 ? 0.0 : kShowSyncEvents[kAnchors[i].event].start; }

}  // namespace

double timeAtBeat(double beat) {
    for (size_t i = 1; i < kAnchorCount; ++i)
        if (beat <= kAnchors[i].beat) {
            const double x = (beat - kAnchors[i - 1].beat) / (kAnchors[i].beat - kAnchors[i - 1].beat);
            return anchorTime(i - 1) + x * (anchorTime(i) - anchorTime(i - 1));
        }
    const size_t last = kAnchorCount - 1;
    return anchorTime(last) + (beat - kAnchors[last].beat) * kTailSecondsPerBeat;
}

namespace {

double beatAtTime(double t) {
    for (size_t i = 1; i < kAnchorCount; ++i)
        if (t <= anchorTime(i)) {
            const double x = (t - anchorTime(i - 1)) / (anchorTime(i) - anchorTime(i - 1));
            return kAnchors[i - 1].beat + x * (kAnchors[i].beat - kAnchors[i - 1].beat);
        }
    const size_t last = kAnchorCount - 1;
    return kAnchors[last].beat + (t - anchorTime(last)) / kTailSecondsPerBeat;
}

}  // namespace

double bpmAt(double seconds) {
    const double beat = beatAtTime(seconds);
    return 60.0 / (timeAtBeat(beat + 0.5) - timeAtBeat(beat - 0.5));
}

double accentTime(size_t event) { return kShowSyncEvents[event].start; }

// ---- notation ------------------------------------------------------------------

namespace {

[[noreturn]] void badScore(const char* what, const char* text) {
    std::fprintf(stderr, "datagen: the score's %s \"%s\" does not read\n", what, text);
    std::abort();
}

// "C4" is 60; a letter, an optional 'b' or '#', an octave.
double pitchOf(const std::string& name) {
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') badScore("note", name.c_str());
    int semitone = kLetters[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == 'b' || name[i] == '#') semitone += name[i++] == 'b' ? -1 : 1;
    if (i >= name.size()) badScore("note", name.c_str());
    return 12.0 * (std::atoi(name.c_str() + i) + 1) + semitone;
}

struct Quality {
    const char* suffix;
    int tones[5];
    int count;
};

// Chord qualities as intervals from the root, the longest suffixes first.
constexpr Quality kQualities[] = {
    {"7sus4", {0, 5, 7, 10}, 4}, {"madd9", {0, 3, 7, 14}, 4}, {"maj7", {0, 4, 7, 11}, 4},
    {"maj9", {0, 4, 7, 11, 14}, 5}, {"add9", {0, 4, 7, 14}, 4}, {"sus4", {0, 5, 7}, 3},
    {"sus2", {0, 2, 7}, 3}, {"m7", {0, 3, 7, 10}, 4}, {"m9", {0, 3, 7, 10, 14}, 5},
    {"m", {0, 3, 7}, 3}, {"7", {0, 4, 7, 10}, 4}, {"6", {0, 4, 7, 9}, 4}, {"", {0, 4, 7}, 3},
};

struct Chord {
    int root = 2;  // pitch class
    std::vector<int> intervals{0, 3, 7};
    // The tones within [low, low + 12), ascending (a close voicing near `low`).
    std::vector<double> voiced(int low) const {
        std::vector<double> out;
        for (int interval : intervals) {
            int p = root + interval;
            while (p < low) p += 12;
            while (p >= low + 12) p -= 12;
            out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // Root position from the root's lowest place at or above `low`.
    std::vector<double> stacked(int low) const {
        int base = root;
        while (base < low) base += 12;
        std::vector<double> out;
        for (int interval : intervals) out.push_back(base + interval);
        return out;
    }
};

Chord chordOf(const std::string& name) {
    Chord c;
    c.root = static_cast<int>(pitchOf(name.substr(0, name.size() > 1 && (name[1] == 'b' || name[1] == '#') ? 2 : 1) + "0")) % 12;
    const std::string suffix = name.substr(name.size() > 1 && (name[1] == 'b' || name[1] == '#') ? 2 : 1);
    for (const Quality& q : kQualities)
        if (suffix == q.suffix) {
            c.intervals.assign(q.tones, q.tones + q.count);
            return c;
        }
    badScore("chord", name.c_str());
}

std::vector<std::string> tokensOf(const char* text) {
    std::vector<std::string> out;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p && *p != ' ') ++p;
        if (p > start && !(p - start == 1 && *start == '|')) out.emplace_back(start, p);
    }
    return out;
}

// A value that moves linearly from `from` to `to` over a passage.
struct Ramp {
    double from, to;
    Ramp(double v) : from(v), to(v) {}  // NOLINT: a constant reads best as a plain number
    Ramp(double a, double b) : from(a), to(b) {}
    double at(double x) const { return from + (to - from) * std::clamp(x, 0.0, 1.0); }
};

// ---- writer --------------------------------------------------------------------

// Writes one section's notes in beats; the score turns them into seconds.
class Writer {
public:
    Writer(std::vector<ScoreNote>& notes, std::vector<Chord>& chordAtBar, double firstBeat, int bars)
        : notes_(notes), chords_(chordAtBar), first_(firstBeat), bars_(bars) {}

    double beatOf(int bar, double step) const { return first_ + 4.0 * bar + step / 4.0; }
    int bars() const { return bars_; }

    // One chord a bar from `fromBar`; the last one holds to the section's end.
    void progression(int fromBar, const char* names) {
        const std::vector<std::string> t = tokensOf(names);
        for (int bar = fromBar; bar < bars_ + 1; ++bar) {
            const size_t i = std::min(static_cast<size_t>(bar - fromBar), t.size() - 1);
            chordAt(bar) = chordOf(t[i]);
        }
    }
    const Chord& chord(int bar) const { return chords_[globalBar(bar)]; }

    void note(Part part, double beat, double beats, double pitch, double velocity, double bright = 0.0,
              double pan = 0.0) {
        notes_.push_back({part, beat, beats, pitch, velocity, bright, pan, false});
    }

    // Drum (or chord) steps over bars [from, to), the pattern repeating.
    void drums(Part part, int from, int to, const char* steps, Ramp level, double pitch = 60.0, Ramp bright = 0.0) {
        forSteps(from, to, steps, [&](int bar, int step, int length, double v, double x) {
            note(part, beatOf(bar, step), length / 4.0, pitch, v * level.at(x), bright.at(x));
        });
    }

    // The bar's chord, voiced from `low`, struck on the steps.
    void chords(Part part, int from, int to, const char* steps, int low, Ramp level, Ramp bright = 0.0) {
        forSteps(from, to, steps, [&](int bar, int step, int length, double v, double x) {
            for (double p : chord(bar).voiced(low))
                note(part, beatOf(bar, step), length / 4.0, p, v * level.at(x), bright.at(x));
        });
    }

    // A written melody from `bar`, one token a sixteenth; `fromBar` and `barCount`
    // take a passage of it.
    void melody(Part part, int bar, const char* text, Ramp level, double transpose = 0.0, Ramp bright = 0.0,
                int fromBar = 0, int barCount = 1000) {
        const std::vector<std::string> all = tokensOf(text);
        if (all.size() % 16 != 0) badScore("melody", text);
        const size_t first = std::min(all.size(), static_cast<size_t>(fromBar) * 16);
        const size_t last = std::min(all.size(), first + static_cast<size_t>(barCount) * 16);
        const std::vector<std::string> t(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
        const double total = static_cast<double>(t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == "-" || t[i] == ".") continue;
            size_t length = 1;
            while (i + length < t.size() && t[i + length] == "-") ++length;
            const double x = static_cast<double>(i) / total;
            note(part, beatOf(bar, static_cast<double>(i)), length / 4.0, pitchOf(t[i]) + transpose, level.at(x),
                 bright.at(x));
        }
    }

    // Chord tones over bars [from, to): each bar's chord stacked from `low`
    // (bass) or voiced from `low` (arpeggio), the pattern repeating.
    void line(Part part, int from, int to, const char* pattern, bool stacked, int low, Ramp level,
              Ramp bright = 0.0) {
        const std::vector<std::string> t = tokensOf(pattern);
        if (t.empty() || t.size() % 16 != 0) badScore("line", pattern);
        const int span = to - from;
        for (int bar = from; bar < to; ++bar)
            for (int step = 0; step < 16; ++step) {
                const std::string& token = t[static_cast<size_t>(((bar - from) * 16 + step) % static_cast<int>(t.size()))];
                if (token == "-" || token == ".") continue;
                int length = 1;
                while (step + length < 16 &&
                       t[static_cast<size_t>(((bar - from) * 16 + step + length) % static_cast<int>(t.size()))] == "-")
                    ++length;
                const std::vector<double> tones = stacked ? chord(bar).stacked(low) : chord(bar).voiced(low);
                const double x = (bar - from + step / 16.0) / span;
                const double accent = token.find('!') != std::string::npos ? 1.0 : 0.78;
                note(part, beatOf(bar, step), length / 4.0, tonePitch(tones, token), accent * level.at(x),
                     bright.at(x) + (accent == 1.0 ? 0.7 : 0.0));
            }
    }

private:
    size_t globalBar(int bar) const {
        const size_t g = static_cast<size_t>(std::floor(first_ / 4.0)) + static_cast<size_t>(bar);
        if (chords_.size() <= g) chords_.resize(g + 1);
        return g;
    }
    Chord& chordAt(int bar) { return chords_[globalBar(bar)]; }

    static double tonePitch(const std::vector<double>& tones, const std::string& token) {
        const int index = token[0] - '0';
        if (index < 0 || index > 9) badScore("chord tone", token.c_str());
        const int n = static_cast<int>(tones.size());
        double p = tones[static_cast<size_t>(index % n)] + 12.0 * (index / n);
        for (char c : token) p += c == '^' ? 12.0 : c == '_' ? -12.0 : 0.0;
        return p;
    }

    // Calls `hit(bar, step, length, velocity, x)` for each struck step, with its
    // held length in steps and its place x (0..1) in the passage.
    template <typename Hit>
    void forSteps(int from, int to, const char* steps, Hit hit) const {
        const int n = static_cast<int>(std::strlen(steps));
        if (n == 0 || n % 16 != 0) badScore("steps", steps);
        const int total = (to - from) * 16;
        for (int k = 0; k < total; ++k) {
            const char c = steps[k % n];
            if (c < '1' || c > '9') continue;
            int length = 1;
            while (k + length < total && steps[(k + length) % n] == '-') ++length;
            hit(from + k / 16, k % 16, length, (c - '0') / 9.0, static_cast<double>(k) / total);
        }
    }

    std::vector<ScoreNote>& notes_;
    std::vector<Chord>& chords_;
    double first_;
    int bars_;
};

// ---- patterns ------------------------------------------------------------------

// Bass lines stack their chords from Bb1 up, so that roots step rather than leap
// (G2 to A2, D2 to Bb1).
constexpr int kBassLow = 34;

// Drums, one bar (or two) of sixteenths.
constexpr const char* kFourFloor = "9...9...9...9...";
constexpr const char* kHalfKick = "9.......9.......";
constexpr const char* kKickOne = "9...............";
constexpr const char* kClapTwoFour = "....9.......9...";
constexpr const char* kHatSixteenths = "4263426342634263";
constexpr const char* kHatOffbeats = "..6...6...6...6.";
constexpr const char* kOpenOffbeats = "..7...7...7...7.";
constexpr const char* kShaker = "3524352435243526";
constexpr const char* kRideEighths = "6.4.6.4.6.4.6.4.";
constexpr const char* kBrokenKick = "9......7..9.....9......7..9...7.";
constexpr const char* kRimGhosts = "..3.....3.3...3...3.....3..3..4.";
constexpr const char* kHalfTimeKick = "9.........7.....";
constexpr const char* kHalfTimeRim = "........8.......";
// A roll that swells over a bar and stops two sixteenths early, so the accent
// after it stands alone.
constexpr const char* kRollQuarters = "4...5...6...7...";
constexpr const char* kRollEighths = "4.4.5.5.6.6.7.7.";
constexpr const char* kRollSixteenths = "45556667778889..";
// The same, stopping a beat early: the silence before a drop.
constexpr const char* kRollToSilence = "45566778899.....";

// Chords: whole bars, off-beat stabs, deep-house stabs, comping.
constexpr const char* kWholeBar = "8---------------";
constexpr const char* kOffbeatStabs = "..7-..7-..7-..7-";
constexpr const char* kDeepStabs = "...8..8-...8....";
constexpr const char* kComping = "7-.6-..6-..6.5--";

// Bass and arpeggio lines, in chord tones.
constexpr const char* kBassHeld = "0 - - - - - - - - - - - - - - -";
constexpr const char* kBassOffbeat = ". . 0 . . . 0 . . . 0 . . . 0 .";
constexpr const char* kBassBounce = ". . 0 0^ . . 0 . . . 0 0^ . . 0 .";
constexpr const char* kBassPump = ". . 0! . . . 0 0^ . . 0! . . . 0 0^";
constexpr const char* kBassRolling = "0 - - . . . 0 - . . 0^ - . 2 . .";
constexpr const char* kBassReef = "0 - - - - - - - 0 - - 2 - - - -";
constexpr const char* kAcidLine = "0! 0 0^ 0 . 0 0^! 0 0 . 0 0^ 2! 0 0^ .";
constexpr const char* kArpUp = "0 1 2 3 1 2 3 4 2 3 4 5 3 4 5 6";
constexpr const char* kArpWave = "0 2 1 3 2 4 3 1 0 2 1 3 2 4 3 5";
constexpr const char* kArpRipple = "0 . 2 . 4 . 2 . 1 . 3 . 5 . 3 .";
constexpr const char* kKeysBroken = "0 - 2 - 1 - 3 - 0^ - 2 - 1 - 3 -";

// The hook: eight bars over Dm Bb F C Dm Bb Gm A, the rhythm of 3 + 3 + 2.
constexpr const char* kHook =
    "D5 - - A4 - - D5 - E5 - F5 - - - E5 D5 | D5 - - C5 - - Bb4 - - - A4 - Bb4 - C5 - | "
    "C5 - - A4 - - C5 - F5 - - - E5 - C5 - | E5 - - - D5 - C5 - - - - - . . G4 A4 | "
    "F5 - - E5 - - D5 - A5 - - - G5 - F5 - | F5 - - D5 - - Bb4 - D5 - F5 - - - G5 - | "
    "A5 - - G5 - - F5 - D5 - - - Bb4 - D5 - | C#5 - - - E5 - - - A4 - - - - - . .";
// The hook at half speed, for the intro's bells: over Dm9 (three bars), Bbmaj7,
// Gm9 (two each) and A7sus4.
constexpr const char* kHookSlow =
    "D5 - - - - - A4 - - - - - D5 - - - | E5 - - - F5 - - - - - - - E5 - D5 - | "
    "D5 - - - - - C5 - - - - - Bb4 - - - | - - - - A4 - - - Bb4 - - - C5 - - - | "
    "C5 - - - - - A4 - - - - - C5 - - - | F5 - - - - - - - E5 - - - C5 - - - | "
    "D5 - - - - - - - - - - - - - - - | E5 - - - - - - - D5 - - - - - - -";
// The mirror's tune, over Bbmaj7 C Am7 Dm7.
constexpr const char* kMirrorTune =
    "F5 - - - D5 - - - A5 - - - - - G5 - | E5 - - - - - C5 - D5 - E5 - G5 - - - | "
    "A5 - - - G5 - E5 - - - C5 - D5 - E5 - | F5 - - - - - - - D5 - - - . . . . | "
    "F5 - - - D5 - - - A5 - - - C6 - Bb5 - | A5 - - - G5 - E5 - - - D5 - E5 - G5 - | "
    "A5 - - - G5 - E5 - - - D5 - C5 - A4 - | F5 - - - E5 - D5 - C5 - - - A4 - - -";
// The reef's tune, in F major over Fmaj7 Am7 Bbmaj7 C6 Csus4, two bars a chord.
constexpr const char* kReefTune =
    "A5 - - - - - - - G5 - - - E5 - - - | F5 - - - - - - - - - - - C5 - - - | "
    "E5 - - - - - - - D5 - - - C5 - - - | A4 - - - - - - - - - - - . . . . | "
    "D5 - - - - - F5 - - - A5 - - - - - | G5 - - - F5 - - - D5 - - - - - - - | "
    "E5 - - - - - - - G5 - - - A5 - - - | G5 - - - - - - - F5 - - - - - - -";
// The tunnel's riff, two bars in chord tones, so that it follows Dm, Eb and C.
constexpr const char* kTunnelRiff =
    "2! . 3 . 2 . 1 . 3! . 2 . 1 . 2 . | 2! . 4 . 2 . 1 . 4! . 3 . 1 . 0 .";
// Toms falling into an accent.
constexpr const char* kTomFill = ". . . . . . . . C5 . A4 . F4 . D4 .";

// ---- sections ------------------------------------------------------------------

// A riser that ends a sixteenth before `endBar`'s downbeat (or `endStep`).
void riser(Writer& w, int fromBar, int endBar, double level, double endStep = -1.0) {
    const double start = w.beatOf(fromBar, 0);
    const double end = w.beatOf(endBar, 0) + endStep / 4.0;
    w.note(Part::Riser, start, end - start, 60.0, level);
}

// A build of `bars` bars from `first` into a drop: the snare rolls in quarters,
// then eighths, then sixteenths, and stops a beat before the end; the kick and
// bass come in for the last four bars, an arpeggio opens, a riser climbs and the
// lead holds long notes (`lead`, one token a sixteenth).
void build(Writer& w, int first, int bars, const char* lead) {
    const int end = first + bars, last = end - 1;
    w.drums(Part::Snare, first, end - 4, kRollQuarters, Ramp(0.3, 0.5));
    w.drums(Part::Snare, end - 4, end - 2, kRollEighths, Ramp(0.5, 0.7));
    w.drums(Part::Snare, end - 2, last, kRollSixteenths, 0.75);
    w.drums(Part::Snare, last, end, kRollToSilence, 0.95);
    w.drums(Part::Kick, end - 4, last, kFourFloor, Ramp(0.8, 1.0));
    w.drums(Part::Kick, last, end, "9...9...9.......", 1.0);
    w.line(Part::Bass, end - 4, last, kBassOffbeat, true, kBassLow, 0.8);
    w.line(Part::Arp, first, last, kArpUp, false, 62, Ramp(0.3, 0.75), Ramp(-1.5, 1.0));
    w.melody(Part::Lead, first, lead, Ramp(0.5, 0.85), 0.0, Ramp(-0.5, 0.8));
    riser(w, end - 5, last, 0.8, 12.0);
}

// Bubbles: high plucks of the F major pentatonic on about one sixteenth in eight,
// where a hash of the step says so (the same every run), spread across the field.
void bubbles(Writer& w, int from, int to, double level) {
    constexpr double kPentatonic[5] = {77, 79, 81, 84, 86};  // F5 G5 A5 C6 D6
    for (int bar = from; bar < to; ++bar)
        for (int step = 0; step < 16; ++step) {
            const uint32_t h = (static_cast<uint32_t>(bar * 16 + step) + 0x51ed27u) * 2654435761u;
            if ((h >> 24) >= 32) continue;
            const double pitch = kPentatonic[(h >> 8) % 5] + 12.0 * ((h >> 11) % 2);
            const double velocity = level * (0.5 + 0.5 * ((h >> 4) % 16) / 15.0);
            w.note(Part::Pluck, w.beatOf(bar, step), 0.25, pitch, velocity, -0.5, 0.8 * (((h >> 13) % 201) / 100.0 - 1.0));
        }
}

// A snare figure on the last beat of every fourth bar of a groove, ending a
// sixteenth early so that a downbeat accent after it stands clear.
void fills(Writer& w, int from, int to, double level) {
    for (int bar = from + 3; bar < to; bar += 4) w.drums(Part::Snare, bar, bar + 1, "...........7.89.", level);
}

// 0..36: pads and bells alone, the hook's first notes at half speed; a heartbeat
// and the wind rise into the first hit.
void writeIntro(Writer& w) {
    w.progression(0, "Dm9 Dm9 Dm9 Dm9 Bbmaj7 Bbmaj7 Gm9 Gm9 A7sus4");
    w.chords(Part::Pad, 0, 9, kWholeBar, 50, Ramp(0.35, 0.85), Ramp(-1.8, 0.2));
    w.melody(Part::Bell, 1, kHookSlow, Ramp(0.5, 0.75));
    w.line(Part::Sub, 4, 9, kBassHeld, true, kBassLow, Ramp(0.3, 0.6));
    w.drums(Part::Kick, 5, 9, kKickOne, Ramp(0.3, 0.55));
    w.line(Part::Arp, 6, 9, kArpWave, false, 62, Ramp(0.2, 0.45), Ramp(-2.5, -1.2));
    riser(w, 5, 9, 0.6);
}

// 36..68: the first hit, then the groove assembles bar by bar: half-time kick,
// hats, four on the floor, claps, a roll and a riser into the lake.
void writeRise(Writer& w) {
    w.progression(0, "Dm Bb F C Dm Bb Gm A");
    w.chords(Part::Pad, 0, 8, kWholeBar, 53, Ramp(0.6, 0.75), Ramp(0.0, 0.8));
    w.drums(Part::Kick, 0, 4, kHalfKick, 0.8);
    w.drums(Part::Kick, 4, 7, kFourFloor, Ramp(0.8, 0.95));
    w.drums(Part::Kick, 7, 8, "9...9...9.......", 0.95);
    w.drums(Part::Clap, 4, 8, kClapTwoFour, Ramp(0.5, 0.8));
    w.drums(Part::ClosedHat, 2, 4, kHatOffbeats, Ramp(0.4, 0.6));
    w.drums(Part::ClosedHat, 4, 8, kHatSixteenths, Ramp(0.5, 0.8));
    w.drums(Part::OpenHat, 6, 8, kOpenOffbeats, 0.5);
    w.drums(Part::Shaker, 4, 8, kShaker, Ramp(0.3, 0.5));
    w.line(Part::Bass, 0, 4, kBassHeld, true, kBassLow, 0.7, -1.0);
    w.line(Part::Bass, 4, 8, kBassOffbeat, true, kBassLow, 0.8);
    w.line(Part::Sub, 0, 8, kBassHeld, true, kBassLow, 0.6);
    w.line(Part::Arp, 0, 8, kArpWave, false, 62, Ramp(0.4, 0.7), Ramp(-1.5, 0.5));
    w.drums(Part::Snare, 6, 7, kRollQuarters, Ramp(0.4, 0.6));
    w.drums(Part::Snare, 7, 8, kRollSixteenths, Ramp(0.5, 0.9));
    riser(w, 6, 8, 0.7, -1.0);
}

// 68..124: the lake's groove; the hook enters with the scene's swell at bar 6.
void writeLake(Writer& w) {
    w.progression(0, "Dm Bb F C Dm Bb Dm Bb F C Dm Bb Gm A");
    w.drums(Part::Kick, 0, 14, kFourFloor, 1.0);
    w.drums(Part::Clap, 0, 14, kClapTwoFour, 0.8);
    w.drums(Part::ClosedHat, 0, 14, kHatSixteenths, 0.8);
    w.drums(Part::OpenHat, 2, 14, kOpenOffbeats, 0.55);
    w.drums(Part::Shaker, 6, 14, kShaker, 0.5);
    w.line(Part::Bass, 0, 14, kBassBounce, true, kBassLow, 0.85);
    w.chords(Part::Stab, 0, 14, kDeepStabs, 60, 0.55);
    w.chords(Part::Pad, 0, 14, kWholeBar, 53, 0.45, 0.3);
    w.line(Part::Arp, 0, 6, kArpUp, false, 62, 0.55, 0.3);
    w.line(Part::Arp, 6, 14, kArpUp, false, 62, 0.35, 0.0);
    w.melody(Part::Lead, 6, kHook, 0.8);
    fills(w, 0, 12, 0.55);
    w.melody(Part::Tom, 13, kTomFill, 0.8);
}

// 124..144: the captions' stop: a held chord under six caption notes, then the
// groove comes back, filtered, with a fill and a riser into the mirror.
void writeCaptions(Writer& w) {
    w.progression(0, "Bbmaj7 Bbmaj7 Gm9 A7sus4 A7");
    w.chords(Part::Pad, 0, 5, kWholeBar, 53, 0.8, Ramp(0.6, 0.2));
    w.line(Part::Sub, 0, 5, kBassHeld, true, kBassLow, 0.5);
    w.chords(Part::Keys, 2, 5, kComping, 57, 0.45);
    w.drums(Part::Kick, 2, 3, kHalfKick, 0.6);
    w.drums(Part::Kick, 3, 5, kFourFloor, Ramp(0.7, 0.9));
    w.drums(Part::ClosedHat, 2, 3, kHatOffbeats, 0.5);
    w.drums(Part::ClosedHat, 3, 5, kHatSixteenths, Ramp(0.5, 0.8));
    w.drums(Part::Clap, 4, 5, kClapTwoFour, 0.7);
    w.line(Part::Bass, 3, 5, kBassOffbeat, true, kBassLow, 0.75, -0.5);
    w.line(Part::Arp, 2, 5, kArpWave, false, 62, Ramp(0.3, 0.6), Ramp(-1.5, 0.3));
    w.drums(Part::Snare, 4, 5, kRollSixteenths, Ramp(0.5, 0.9));
    riser(w, 3, 5, 0.7, -1.0);
}

// 144..197: the mirror: a broken beat with ghost notes, a rolling bass, keys and
// a tune of its own; it builds and stops for one beat before the blob.
void writeMirror(Writer& w) {
    w.progression(0, "Bbmaj7 C Am7 Dm7 Bbmaj7 C Am7 Dm7 Bbmaj7 C Am7 Dm7 A7");
    w.drums(Part::Kick, 0, 12, kBrokenKick, 0.95);
    w.drums(Part::Kick, 12, 13, kFourFloor, 0.95);
    w.drums(Part::Snare, 0, 12, kClapTwoFour, 0.65);
    w.drums(Part::Rim, 0, 12, kRimGhosts, 0.6);
    w.drums(Part::Shaker, 0, 13, kShaker, 0.55);
    w.drums(Part::ClosedHat, 4, 13, kHatOffbeats, 0.6);
    w.drums(Part::OpenHat, 8, 12, "..............6.", 0.5);
    w.line(Part::Bass, 0, 13, kBassRolling, true, kBassLow, 0.8, -0.3);
    w.chords(Part::Keys, 0, 12, kComping, 57, 0.55);
    w.chords(Part::Pad, 0, 13, kWholeBar, 53, 0.4, 0.0);
    w.melody(Part::Bell, 0, kMirrorTune, 0.6);
    w.melody(Part::Lead, 8, kMirrorTune, 0.7, 0.0, 0.0, 0, 4);
    w.melody(Part::Bell, 8, kMirrorTune, 0.45, 12.0, 0.0, 0, 4);
    w.line(Part::Arp, 10, 13, kArpUp, false, 62, Ramp(0.3, 0.7), Ramp(-1.0, 0.8));
    w.drums(Part::Snare, 12, 13, kRollSixteenths, Ramp(0.5, 0.95));
    riser(w, 10, 13, 0.8, -1.0);
}

// 197..261: the blob and the face: the full groove, supersaw stabs, the hook
// twice (bells above the second time); it thins out into the reef.
void writePeak(Writer& w) {
    w.progression(0, "Dm Bb F C Dm Bb Gm A Dm Bb F C Dm Bb Gm A");
    w.drums(Part::Kick, 0, 16, kFourFloor, 1.0);
    w.drums(Part::Clap, 0, 15, kClapTwoFour, 0.85);
    w.drums(Part::ClosedHat, 0, 14, kHatSixteenths, 0.85);
    w.drums(Part::OpenHat, 0, 14, kOpenOffbeats, 0.6);
    w.drums(Part::Ride, 8, 14, kRideEighths, 0.5);
    w.line(Part::Bass, 0, 16, kBassPump, true, kBassLow, 0.9);
    w.chords(Part::Stab, 0, 14, kOffbeatStabs, 57, 0.6, 0.3);
    w.chords(Part::Pad, 0, 16, kWholeBar, 53, 0.55, Ramp(0.5, -1.0));
    w.line(Part::Arp, 0, 14, kArpUp, false, 62, 0.45, 0.6);
    w.melody(Part::Lead, 0, kHook, 0.85);
    w.melody(Part::Lead, 8, kHook, 0.85);
    w.melody(Part::Bell, 8, kHook, 0.45, 12.0);
    fills(w, 0, 16, 0.6);
}

// 261..389: the reef, in F major: a breakdown of pads, keys and bubbles; a
// half-time groove under the reef's tune; a build that stops a beat early.
void writeReef(Writer& w) {
    w.progression(0, "Fmaj7 Fmaj7 Am7 Am7 Bbmaj7 Bbmaj7 C6 Csus4 Fmaj7 Fmaj7 Am7 Am7 Bbmaj7 Bbmaj7 C6 Csus4 "
                     "Fmaj7 Fmaj7 Am7 Am7 Bbmaj7 Bbmaj7 C6 Csus4 Gm7 Gm7 Bbmaj7 Bbmaj7 C C A7sus4 A7");
    w.chords(Part::Pad, 0, 31, kWholeBar, 53, Ramp(0.5, 0.7), Ramp(-0.6, 0.6));
    w.chords(Part::Pad, 31, 32, "8-----------....", 53, 0.7, 0.6);
    w.line(Part::Keys, 0, 24, kKeysBroken, false, 57, 0.5);
    bubbles(w, 0, 24, 0.45);
    w.line(Part::Sub, 4, 31, kBassReef, true, kBassLow, 0.55);
    w.melody(Part::Flute, 8, kReefTune, 0.7);
    w.melody(Part::Bell, 16, kReefTune, 0.5, 12.0);
    w.drums(Part::Kick, 8, 24, kHalfTimeKick, 0.85);
    w.drums(Part::Rim, 8, 24, kHalfTimeRim, 0.7);
    w.drums(Part::Shaker, 8, 24, kShaker, 0.5);
    w.drums(Part::ClosedHat, 16, 24, kHatOffbeats, 0.4);
    w.line(Part::Bass, 8, 24, kBassReef, true, kBassLow, 0.5, -1.2);
    build(w, 24, 8, "D5 - - - - - - - - - - - - - - - | - - - - - - - - - - - - - - - - | "
                    "F5 - - - - - - - - - - - - - - - | - - - - - - - - - - - - - - - - | "
                    "G5 - - - - - - - - - - - - - - - | - - - - - - - - E5 - - - - - - - | "
                    "A5 - - - - - - - - - - - - - - - | C#6 - - - - - - - - - - - . . . .");
}

// 389..405: the burst: tutti hits on the events, on the beat and a beat and a
// half after it, over hats and sub; toms fall into the breakdown.
void writeBurst(Writer& w) {
    w.progression(0, "Dm Bb C A");
    w.drums(Part::ClosedHat, 0, 4, kHatSixteenths, 0.7);
    w.drums(Part::Kick, 0, 4, "........8...8...", 0.9);
    w.drums(Part::Clap, 0, 4, "............8...", 0.8);
    w.line(Part::Sub, 0, 4, kBassHeld, true, kBassLow, 0.6);
    w.chords(Part::Pad, 0, 4, kWholeBar, 53, 0.4, 0.5);
    w.melody(Part::Tom, 3, kTomFill, 0.85);
}

// 405..453: the hook alone on bells over pads and keys, then a build with
// rolls, a riser and a rising lead, silent for the last beat.
void writeBreakdown(Writer& w) {
    w.progression(0, "Dm Bb F C Dm Bb Gm Gm Bb Bb A A");
    w.chords(Part::Pad, 0, 11, kWholeBar, 53, Ramp(0.6, 0.8), Ramp(-0.3, 0.8));
    w.chords(Part::Pad, 11, 12, "8-----------....", 53, 0.8, 0.8);
    w.melody(Part::Bell, 0, kHook, 0.7, 0.0, 0.0, 0, 6);
    w.line(Part::Keys, 0, 6, kKeysBroken, false, 57, 0.45);
    w.line(Part::Sub, 0, 11, kBassHeld, true, kBassLow, 0.5);
    build(w, 6, 6, "D5 - - - - - - - - - - - - - - - | - - - - - - - - - - - - - - - - | "
                   "F5 - - - - - - - - - - - - - - - | - - - - - - - - - - - - - - - - | "
                   "E5 - - - - - - - - - - - - - - - | A5 - - - - - - - - - - - . . . .");
}

// 453..521: the tunnel: four on the floor, an acid line in D phrygian, the riff
// from bar 8; bar 16 empties out with a roll into the pool.
void writeTunnel(Writer& w) {
    w.progression(0, "Dm Dm Eb Eb Dm Dm C C Dm Dm Eb Eb Dm Dm C C A");
    w.drums(Part::Kick, 0, 16, kFourFloor, 1.0);
    w.drums(Part::Clap, 0, 16, kClapTwoFour, 0.85);
    w.drums(Part::ClosedHat, 0, 16, kHatSixteenths, 0.85);
    w.drums(Part::OpenHat, 4, 16, kOpenOffbeats, 0.6);
    w.drums(Part::Ride, 8, 16, kRideEighths, 0.55);
    w.line(Part::Acid, 0, 8, kAcidLine, true, kBassLow, 0.85, Ramp(-0.5, 1.0));
    w.line(Part::Acid, 8, 16, kAcidLine, true, kBassLow, 0.85, Ramp(0.0, 1.5));
    w.chords(Part::Pad, 0, 17, kWholeBar, 53, 0.45, -0.5);
    w.chords(Part::Stab, 8, 16, kOffbeatStabs, 57, 0.55, 0.3);
    w.line(Part::Lead, 8, 16, kTunnelRiff, false, 74, 0.75);
    fills(w, 0, 15, 0.6);
    w.melody(Part::Tom, 15, kTomFill, 0.85);
    w.drums(Part::Snare, 16, 17, kRollSixteenths, Ramp(0.4, 0.9));
    w.melody(Part::Pluck, 16, "A6 . . E6 . . C#7 . . . A6 . . . . .", 0.5);
    riser(w, 16, 17, 0.7, -1.0);
}

// 521..577: the pool: the full groove with rippling echoes, the hook, then the
// hook again with bells an octave above; it thins at the end.
void writePool(Writer& w) {
    w.progression(0, "Dm Bb F C Dm Bb Gm A Dm Bb F C Dm Bb");
    w.drums(Part::Kick, 0, 14, kFourFloor, 1.0);
    w.drums(Part::Clap, 0, 13, kClapTwoFour, 0.85);
    w.drums(Part::ClosedHat, 0, 13, kHatSixteenths, 0.8);
    w.drums(Part::Shaker, 0, 13, kShaker, 0.5);
    w.drums(Part::OpenHat, 0, 12, kOpenOffbeats, 0.55);
    w.drums(Part::Ride, 8, 12, kRideEighths, 0.5);
    w.line(Part::Bass, 0, 14, kBassPump, true, kBassLow, 0.9);
    w.line(Part::Arp, 0, 14, kArpRipple, false, 62, 0.6, 0.4);
    w.chords(Part::Stab, 0, 12, kOffbeatStabs, 57, 0.55, 0.3);
    w.chords(Part::Pad, 0, 14, kWholeBar, 53, 0.5, Ramp(0.4, -0.8));
    w.melody(Part::Lead, 0, kHook, 0.85);
    w.melody(Part::Lead, 8, kHook, 0.8, 0.0, 0.0, 0, 6);
    w.melody(Part::Bell, 8, kHook, 0.5, 12.0, 0.0, 0, 6);
    fills(w, 0, 12, 0.6);
}

// 577..609: the creatures: the groove lets go, a slower line over a falling
// progression, echoes and keys.
void writeCreatures(Writer& w) {
    w.progression(0, "Bbmaj7 Am7 Gm7 A7sus4 Bbmaj7 Am7 Gm7 A7");
    w.drums(Part::Kick, 0, 4, kFourFloor, Ramp(0.85, 0.6));
    w.drums(Part::Clap, 0, 4, kClapTwoFour, 0.6);
    w.drums(Part::ClosedHat, 0, 4, kHatSixteenths, Ramp(0.7, 0.5));
    w.drums(Part::ClosedHat, 4, 6, kHatOffbeats, Ramp(0.5, 0.3));
    w.drums(Part::Shaker, 0, 6, kShaker, Ramp(0.5, 0.25));
    w.line(Part::Bass, 0, 6, kBassRolling, true, kBassLow, 0.7, -0.6);
    w.chords(Part::Keys, 0, 8, kComping, 57, 0.5);
    w.chords(Part::Pad, 0, 8, kWholeBar, 53, 0.6, Ramp(0.0, -0.8));
    w.line(Part::Arp, 0, 8, kArpRipple, false, 62, Ramp(0.5, 0.25), Ramp(0.0, -1.5));
    w.melody(Part::Flute, 0, "D5 - - - F5 - - - A5 - - - - - - - | G5 - - - E5 - - - C5 - - - - - - - | "
                            "Bb4 - - - D5 - - - F5 - - - G5 - F5 - | E5 - - - - - - - D5 - - - - - - - | "
                            "D5 - - - F5 - - - A5 - - - C6 - - - | A5 - - - G5 - - - E5 - - - C5 - - - | "
                            "D5 - - - - - - - Bb4 - - - D5 - - - | C#5 - - - - - - - E5 - - - - - - -",
             Ramp(0.75, 0.5), 0.0, Ramp(0.0, -0.8));
}

// 609..641 and the last chord: the hook on bells and keys over pads, no drums
// but a soft ride; the final D minor chord rings out.
void writeFinale(Writer& w) {
    w.progression(0, "Dm Bb F C Dm Bb Gm A Dmadd9");
    w.chords(Part::Pad, 0, 8, kWholeBar, 53, 0.65, Ramp(0.0, -0.5));
    w.melody(Part::Bell, 0, kHook, 0.65);
    w.line(Part::Keys, 0, 8, kKeysBroken, false, 57, Ramp(0.45, 0.3));
    w.line(Part::Sub, 0, 8, kBassHeld, true, kBassLow, 0.45);
    w.drums(Part::Ride, 0, 4, kRideEighths, Ramp(0.4, 0.2));
    w.drums(Part::Shaker, 0, 6, kShaker, Ramp(0.35, 0.15));
    // The last chord.
    const double end = w.beatOf(8, 0);
    for (double p : w.chord(8).voiced(53)) w.note(Part::Pad, end, 8.0, p, 0.8, -0.3);
    for (double p : w.chord(8).voiced(57)) w.note(Part::Keys, end, 6.0, p, 0.6);
    w.note(Part::Bell, end, 6.0, 74.0, 0.6);
    w.note(Part::Sub, end, 6.0, 38.0, 0.6);
    w.note(Part::Crash, end, 4.0, 60.0, 0.7);
    w.note(Part::Impact, end, 4.0, 60.0, 0.6);
}

struct Section {
    const char* name;
    double firstBeat;
    int bars;           // of four beats (the mirror's last bar has five)
    const char* key;
    const char* plays;
    void (*write)(Writer&);
};

constexpr Section kSections[] = {
    {"intro", 0, 9, "D minor", "pads and bells, the hook at half speed; heartbeat and wind rise", writeIntro},
    {"rise", 36, 8, "D minor", "first hit, then kick, hats, claps, bass and arpeggio assemble; roll", writeRise},
    {"lake", 68, 14, "D minor", "the groove: four on the floor, bouncing bass, stabs; the hook from 43.7 s", writeLake},
    {"captions", 124, 5, "D minor", "stop: a held chord under six caption notes; the groove returns", writeCaptions},
    {"mirror", 144, 13, "F major / D minor", "broken beat, rolling bass, keys, its own tune; a beat of silence",
     writeMirror},
    {"peak", 197, 16, "D minor", "the full groove, supersaw stabs, the hook twice; a hit on every bar", writePeak},
    {"reef", 261, 32, "F major", "breakdown of pads, keys and bubbles; half-time groove, the reef's tune on a flute; build",
     writeReef},
    {"burst", 389, 4, "D minor", "tutti hits on the events over hats and sub; toms", writeBurst},
    {"breakdown", 405, 12, "D minor", "the hook alone on bells; a build that stops a beat early", writeBreakdown},
    {"tunnel", 453, 17, "D phrygian", "four on the floor, acid line, the riff; a roll into the pool", writeTunnel},
    {"pool", 521, 14, "D minor", "the full groove with rippling echoes, the hook, bells above", writePool},
    {"creatures", 577, 8, "D minor", "the groove lets go; a slower line on the flute, echoes, keys", writeCreatures},
    {"finale", 609, 8, "D minor", "the hook on bells and keys over pads; the last chord rings out", writeFinale},
};
constexpr size_t kSectionCount = sizeof(kSections) / sizeof(kSections[0]);

// The section and bar a beat falls in.
const Section& sectionAt(double beat) {
    size_t i = 0;
    while (i + 1 < kSectionCount && beat >= kSections[i + 1].firstBeat) ++i;
    return kSections[i];
}

}  // namespace

std::vector<SectionInfo> sections() {
    std::vector<SectionInfo> out;
    for (size_t i = 0; i < kSectionCount; ++i) {
        const Section& s = kSections[i];
        const double endBeat = i + 1 < kSectionCount ? kSections[i + 1].firstBeat : s.firstBeat + 4.0 * s.bars;
        const double start = timeAtBeat(s.firstBeat), end = timeAtBeat(endBeat);
        out.push_back({s.name, start, end, s.bars, 60.0 * (endBeat - s.firstBeat) / (end - start), s.key, s.plays});
    }
    return out;
}

double finalChordTime() { return timeAtBeat(641.0); }

namespace {

// The arc as (beat, dB) points, linear between them; steps take half a beat.
constexpr double kArc[][2] = {
    {0, -24},   {4, -10},   {35.5, -5},  {36, -3},    // the intro fades in and swells
    {67.75, 0},                                        // the rise builds
    {124, 0},   {124.5, -2}, {131.5, -2}, {132, 0},   // the captions' held chord
    {144, -1},  {196, 0},   {255, 0},    {261, -2},   // the mirror grows; the peak thins
    {261.5, -7}, {293, -7}, {293.5, -4}, {357, -4},   // the reef's breakdown and groove
    {388, 0},   {405, 0},   {405.5, -6}, {429, -6},   // its build, the burst, the breakdown
    {452, 0},   {577, 0},   {609, -4},   {609.5, -6}, // its build, tunnel and pool; the creatures fall
    {641, -6},  {641.5, -3},                          // the finale and its last chord
};

}  // namespace

double levelAt(double seconds) {
    const double beat = beatAtTime(seconds);
    const size_t n = sizeof(kArc) / sizeof(kArc[0]);
    if (beat <= kArc[0][0]) return kArc[0][1];
    for (size_t i = 1; i < n; ++i)
        if (beat <= kArc[i][0])
            return kArc[i - 1][1] + (kArc[i][1] - kArc[i - 1][1]) * (beat - kArc[i - 1][0]) / (kArc[i][0] - kArc[i - 1][0]);
    return kArc[n - 1][1];
}

// ---- accents -------------------------------------------------------------------

namespace {

enum class Accent { Drop, Crash, Cut, Pulse, Stop, Caption, Hit };

// What sounds an accent: parts struck together, a chord on the stab.
struct AccentHit {
    Part part;
    double velocity;
};
struct AccentKind {
    Accent kind;
    AccentHit hits[4];
    int count;
};

constexpr AccentKind kAccentKinds[] = {
    {Accent::Drop, {{Part::Kick, 1.0}, {Part::Crash, 1.0}, {Part::Impact, 0.9}}, 3},
    {Accent::Crash, {{Part::Kick, 1.0}, {Part::Crash, 0.85}}, 2},
    {Accent::Cut, {{Part::Kick, 1.0}, {Part::Crash, 0.8}, {Part::Tom, 0.9}}, 3},
    {Accent::Pulse, {{Part::Kick, 1.0}, {Part::Clap, 0.9}, {Part::Stab, 0.9}, {Part::Crash, 0.55}}, 4},
    {Accent::Stop, {{Part::Kick, 1.0}, {Part::Crash, 1.0}, {Part::Impact, 0.8}, {Part::Stab, 1.0}}, 4},
    {Accent::Caption, {{Part::Pluck, 0.9}, {Part::Rim, 0.5}}, 2},
    {Accent::Hit, {{Part::Kick, 1.0}, {Part::Stab, 1.0}, {Part::Crash, 0.7}, {Part::Clap, 0.7}}, 4},
};

// Which accent each sync event gets, by ranges of the event table.
struct EventAccent {
    int first, last;
    Accent kind;
};

constexpr EventAccent kEventAccents[] = {
    {0, 0, Accent::Drop},      // the opening's first hit, under its long swell
    {1, 1, Accent::Drop},      // the lake's groove starts
    {2, 3, Accent::Crash},     // the lake's swells
    {4, 4, Accent::Cut},       // camera cuts
    {5, 5, Accent::Crash},     // the swell the hook enters on
    {6, 7, Accent::Cut},
    {8, 8, Accent::Stop},      // the captions begin
    {9, 9, Accent::Drop},      // the blob
    {10, 18, Accent::Pulse},   // the blob's beat pulses
    {19, 19, Accent::Drop},    // the reef's burst
    {20, 26, Accent::Hit},
    {27, 27, Accent::Crash},   // the blob's last pulse
    {28, 28, Accent::Crash},   // the mirror
    {29, 29, Accent::Drop},
    {30, 30, Accent::Drop},    // the pool
    {31, 40, Accent::Pulse},
    {41, 41, Accent::Drop},    // the tunnel
    {42, 48, Accent::Crash},
    {49, 54, Accent::Caption}, // one note a caption card, rising
};

// The caption notes by event number (1..6), rising through the held chord.
constexpr double kCaptionNotes[6] = {74, 77, 81, 84, 86, 89};
// A tom a camera cut, by event number.
constexpr double kCutToms[4] = {60, 64, 57, 53};

Accent accentOf(int event) {
    for (const EventAccent& e : kEventAccents)
        if (event >= e.first && event <= e.last) return e.kind;
    return Accent::Crash;
}

const AccentKind& kindOf(Accent a) {
    for (const AccentKind& k : kAccentKinds)
        if (k.kind == a) return k;
    return kAccentKinds[0];
}

}  // namespace

// ---- compose -------------------------------------------------------------------

namespace {

const Chord& chordAtBeat(const std::vector<Chord>& chords, double beat) {
    const Section& s = sectionAt(beat);
    const size_t bar = static_cast<size_t>(std::floor(s.firstBeat / 4.0)) +
                       static_cast<size_t>(std::floor((beat - s.firstBeat) / 4.0));
    return chords[std::min(bar, chords.size() - 1)];
}

void addAccents(std::vector<ScoreNote>& notes, const std::vector<Chord>& chords) {
    for (int e = 0; e < kEventCount; ++e) {
        const double t = accentTime(static_cast<size_t>(e));
        const int number = kShowSyncEvents[e].number;
        const AccentKind& kind = kindOf(accentOf(e));
        for (int h = 0; h < kind.count; ++h) {
            const AccentHit& hit = kind.hits[h];
            ScoreNote n{hit.part, t, 0.25, 60.0, hit.velocity, 0.0, 0.0, true};
            if (hit.part == Part::Stab) {
                n.length = 0.35;
                for (double p : chordAtBeat(chords, beatAtTime(t) + 1e-6).voiced(57)) {
                    n.pitch = p;
                    notes.push_back(n);
                }
                continue;
            }
            if (hit.part == Part::Pluck) n.pitch = kCaptionNotes[std::clamp(number, 1, 6) - 1];
            if (hit.part == Part::Tom) n.pitch = kCutToms[std::clamp(number, 0, 3)];
            if (hit.part == Part::Crash || hit.part == Part::Impact) n.length = 2.0;
            notes.push_back(n);
        }
    }
}

// A note of another voice may start with an accent (a pad on the bar line) but
// not within 30 ms of it, and nothing starts in the 100 ms before one, so every
// accent stands clear. A part the accent strikes itself is not struck twice.
bool leavesRoom(const ScoreNote& n, const std::vector<ScoreNote>& accents) {
    constexpr double kTogether = 0.001, kClear = 0.030, kBefore = 0.100;
    for (const ScoreNote& a : accents) {
        const double dt = n.time - a.time;
        if (std::fabs(dt) <= kTogether) {
            if (a.part == n.part) return false;
            continue;
        }
        if (dt > -kBefore && dt < kClear) return false;
    }
    return true;
}

std::vector<ScoreNote> roomForAccents(const std::vector<ScoreNote>& notes) {
    std::vector<ScoreNote> accents, out;
    for (const ScoreNote& n : notes)
        if (n.accent) accents.push_back(n);
    for (const ScoreNote& n : notes) {
        if (n.accent) {
            out.push_back(n);
            continue;
        }
        // Only the accents near this note matter; they are few.
        std::vector<ScoreNote> near;
        for (const ScoreNote& a : accents)
            if (std::fabs(a.time - n.time) < 0.2) near.push_back(a);
        if (leavesRoom(n, near)) out.push_back(n);
    }
    return out;
}

}  // namespace

// A pad chord struck again on the same notes where the last one ends is held
// on instead (a tie), so pads swell once per chord, not once per bar.
void tiePads(std::vector<ScoreNote>& inBeats) {
    std::stable_sort(inBeats.begin(), inBeats.end(), [](const ScoreNote& a, const ScoreNote& b) { return a.time < b.time; });
    std::vector<ScoreNote> out;
    std::vector<size_t> open;  // pad notes in `out` that may still be tied to
    for (const ScoreNote& n : inBeats) {
        if (n.part == Part::Pad) {
            const auto tied = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return out[i].pitch == n.pitch && std::fabs(out[i].time + out[i].length - n.time) < 1e-9;
            });
            if (tied != open.end()) {
                out[*tied].length += n.length;
                continue;
            }
            open.push_back(out.size());
        }
        out.push_back(n);
    }
    inBeats.swap(out);
}

// Hats, shakers, rides and rims vary a little in velocity from hit to hit (by a
// hash of the beat, so the same every run), as a drummer's do.
void humanise(std::vector<ScoreNote>& notes) {
    for (ScoreNote& n : notes) {
        if (n.part != Part::ClosedHat && n.part != Part::OpenHat && n.part != Part::Shaker && n.part != Part::Ride &&
            n.part != Part::Rim)
            continue;
        const uint32_t h = static_cast<uint32_t>(n.time * 4.0 + 0.5) * 2654435761u + static_cast<uint32_t>(n.part);
        n.velocity *= 0.92 + 0.16 * static_cast<double>(h >> 24) / 255.0;
    }
}

std::vector<ScoreNote> compose() {
    std::vector<ScoreNote> inBeats;
    std::vector<Chord> chords;
    for (const Section& s : kSections) {
        Writer w(inBeats, chords, s.firstBeat, s.bars);
        s.write(w);
    }
    tiePads(inBeats);
    humanise(inBeats);
    std::vector<ScoreNote> notes;
    notes.reserve(inBeats.size() + 200);
    for (ScoreNote n : inBeats) {
        const double start = timeAtBeat(n.time);
        n.length = timeAtBeat(n.time + n.length) - start;
        n.time = start;
        notes.push_back(n);
    }
    addAccents(notes, chords);
    notes = roomForAccents(notes);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.time < b.time; });
    return notes;
}

}  // namespace music
