// Decoding a 1024 x 1024 texture's largest mipmap in each of the four decoded pixel formats.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "sample_texture.h"
#include "texture/dtx_reader.h"

namespace qm318 {
namespace {

const std::string& textureOf(DtxFormat format) {
    // Each format's file is encoded only on its first request and then reused, so encoding is
    // never timed.
    static std::map<DtxFormat, std::string> files;
    std::string& file = files[format];
    if (file.empty()) file = encodeSampleDtx(samplePicture(318, 1024, 1024), format, "bench");
    return file;
}

void BM_DecodeTexture1024(benchmark::State& state, DtxFormat format) {
    const std::string& file = textureOf(format);
    for (auto _ : state) {
        // Level 0 is the largest mipmap, 1024 x 1024.
        DtxDecodeResult result = decodeDtx(file, 0);
        if (!result.image) {
            // A failed decode ends this benchmark with the decoder's own message rather than
            // timing failures.
            state.SkipWithError(result.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.image->pixels.data());
    }
    // Throughput counts decoded RGBA output: 1024 * 1024 * 4 = 4 MiB per iteration.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK_CAPTURE(BM_DecodeTexture1024, bgra32, DtxFormat::Bgra32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeTexture1024, dxt1, DtxFormat::Dxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeTexture1024, dxt3, DtxFormat::Dxt3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeTexture1024, dxt5, DtxFormat::Dxt5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm318
