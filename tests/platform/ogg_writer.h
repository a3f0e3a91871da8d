// Writes a short Ogg Vorbis file for the sound tests (libvorbisenc).
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// A sine of `seconds` at `rate` Hz with `channels` channels; false on failure.
inline bool writeTestOgg(const std::string& path, int rate, int channels, double seconds) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    // Moves finished pages from the Ogg stream to the file. Without force, a page comes out only
    // once enough packets have gathered to fill it; with force, a partly filled page is closed and
    // written too.
    auto flushPages = [&](bool force) {
        ogg_page page;
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            std::fwrite(page.header, 1, page.header_len, file);
            std::fwrite(page.body, 1, page.body_len, file);
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Vorbis wants the audio to begin on a fresh page, so the page holding the headers is closed
    // here even though it is not full.
    flushPages(true);

    // Half a second at 44100 Hz is 22050 frames: 21 chunks of 1024, one of 546, then a pass with
    // chunk 0 that ends the stream. With 0 seconds the first pass is already that last one,
    // leaving a valid file without sound.
    const long frames = static_cast<long>(seconds * rate);
    long done = 0;
    while (true) {
        const long chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (long i = 0; i < chunk; ++i) {
                // The phase counts from the start of the file, not of the chunk, so the sine runs
                // on without a click at chunk borders.
                const float v = 0.5f * std::sin(2.0 * M_PI * 440.0 * (done + i) / rate);
                for (int c = 0; c < channels; ++c) buffer[c][i] = v;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        } else {
            // Writing zero frames tells the encoder that the input is over, so that it releases
            // its last blocks; the loop may only break after the drain below has encoded them.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flushPages(false);
            }
        }
        if (chunk == 0) break;
    }
    flushPages(true);
    // The info is cleared after the block and the encoder state, which refer to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(file);
    return true;
}
