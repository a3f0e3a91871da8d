// How long the pack takes to make, part by part. The goal is well under a
// minute for the whole pack on a two-core machine, so each part reports its
// share of that minute ("of_minute"); the soundtrack parts also report how many
// times faster than real time they run ("x_realtime").
#include <benchmark/benchmark.h>

#include <chrono>

#include "image.h"
#include "inventory.h"
#include "jpeg_writer.h"
#include "soundtrack.h"

namespace {

// Wall time of the timed loop per run, against the minute and (for audio)
// against real time.
struct Share {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void report(benchmark::State& state, double secondsOfAudio) const {
        double perRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        double(state.iterations());
        state.counters["of_minute"] = perRun / 60.0;
        if (secondsOfAudio > 0) state.counters["x_realtime"] = secondsOfAudio / perRun;
    }
};

void PaintAndEncodePictures(benchmark::State& state) {
    size_t bytes = 0;
    Share share;
    for (auto _ : state)
        for (size_t i = 0; i < datagen::kPictureCount; ++i) {
            const datagen::PictureRow& row = datagen::kPictures[i];
            datagen::Image img(row.width, row.height);
            row.paint(img);
            std::vector<uint8_t> rgb = datagen::toBytes(img);
            bytes += datagen::encodeJpeg(rgb.data(), row.width, row.height, row.encoding).size();
        }
    benchmark::DoNotOptimize(bytes);
    share.report(state, 0);
}

void BuildMeshes(benchmark::State& state) {
    size_t bytes = 0;
    Share share;
    for (auto _ : state)
        for (size_t i = 0; i < datagen::kMeshCount; ++i) bytes += datagen::kMeshes[i].build().size();
    benchmark::DoNotOptimize(bytes);
    share.report(state, 0);
}

void SynthesiseSoundtrack(benchmark::State& state) {
    Share share;
    for (auto _ : state) benchmark::DoNotOptimize(datagen::synthesiseSoundtrack().data());
    share.report(state, datagen::kSoundtrackSeconds);
}

void EncodeSoundtrack(benchmark::State& state) {
    const std::vector<float> pcm = datagen::synthesiseSoundtrack();
    Share share;
    for (auto _ : state) benchmark::DoNotOptimize(datagen::encodeVorbis(pcm, datagen::kVorbisQuality).data());
    share.report(state, datagen::kSoundtrackSeconds);
}

}  // namespace

BENCHMARK(PaintAndEncodePictures)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BuildMeshes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SynthesiseSoundtrack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EncodeSoundtrack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
