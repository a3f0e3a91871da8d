// What the shell needs to know about the soundtrack file without playing it: whether
// it is an Ogg Vorbis file at all, how long its sound lasts, and whether it is whole.
//
// Only the pages' headers are read: the first page must carry a Vorbis
// identification header (for the sample rate), and the last whole page gives the
// length (its granule position) and, by its end-of-stream flag, whether the file is
// complete. A file cut short lacks that flag, or ends inside a page. The audio
// itself is not decoded; the sound module does that as it plays.
#pragma once

struct SoundtrackFile {
    const char* problem = nullptr;  // why it cannot be used at all, or null
    double seconds = 0.0;           // length of the sound it holds
    bool complete = false;          // ends with its end-of-stream page
};

SoundtrackFile inspectSoundtrack(const char* path);

// The same, on bytes in memory: the file's first `head` bytes and its last `tail`
// bytes (the two may overlap or be the same), and its size.
SoundtrackFile inspectOggBytes(const unsigned char* head, long headSize, const unsigned char* tail, long tailSize,
                               long fileSize);
