#pragma once

// The JPEG ceiling of the export and render benchmarks: TurboJPEG compressing the same RGB pixels
// at quality 75 and 4:2:0 chroma into a buffer kept across iterations, nothing around it.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace BenchSupport {

/// Times one compression of `rgb` (width × height, 3 bytes a pixel) per iteration; the counter
/// "jpeg_bytes" is the size of the last picture.
inline void TimeTurboJpeg(benchmark::State& state, const std::vector<uint8_t>& rgb, int width, int height) {
    tjhandle tj = tjInitCompress();
    unsigned long capacity = tjBufSize(width, height, TJSAMP_420);
    unsigned char* buffer = tjAlloc(static_cast<int>(capacity));
    size_t bytes = 0;
    for (auto _ : state) {
        unsigned char* out = buffer;
        unsigned long size = capacity;
        if (tjCompress2(tj, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_420, 75,
                        TJFLAG_NOREALLOC) != 0) {
            state.SkipWithError(tjGetErrorStr2(tj));
            break;
        }
        bytes = size;
        benchmark::DoNotOptimize(out);
    }
    tjFree(buffer);
    tjDestroy(tj);
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

} // namespace BenchSupport
