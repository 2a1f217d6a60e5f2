// The blur against its peers on the built-in photograph (1024 x 768), one thread unless named:
//
//   Quorblend/<r>           Cimage::Quorblend with both radii r, the window's own path, with
//                           all that it allocates and copies
//   ScalarBlur/<r>          the straightforward scalar form of the same running sums
//   OpenCvBlur/<r>          cv::blur with the same window of 2r + 1 by 2r + 1
//   Memcpy                  one copy of the picture's bytes
//   ReadWrite               one pass over the picture's bytes in place, each read and written
//                           back changed: the least a blur in place can take
//   Quorblend4096x3072/20   Cimage::Quorblend on the photograph scaled to 4096 x 3072
//
// and what a press of the window's button does with the photograph as a picture object:
//
//   Import                  Cimage::LoadPictureFromStdPicture, a new buffer drawn at 1 : 1
//   OutPut32                Cimage::OutPut into a 32-bit bitmap of the picture's size, as into
//                           the picture box's persistent image
//   Press/20                import, Quorblend at radius 20 and OutPut32, as a press does
//
// and at 8192 x 8192, radius 20:
//
//   Quorblend8192x8192/20/<n>   the blur on n threads (engine::BoxBlur24OnThreads); n = 1 is
//                               Cimage::Quorblend, 0 every core
//   OpenCvBlur8192x8192/20      cv::blur, one thread, into an output written once before
//   ReadWrite8192x8192/<n>      the read-and-write pass on n threads, a band of rows each
//   Bands8192x8192/<b>/<n>      the blur in b bands on n threads (engine::BoxBlur24InBands);
//                               b = 8 on one thread: what the bands' start-up rows and copies
//                               of their neighbours' rows cost beside Quorblend8192x8192/20/1
//
// The blur runs the best SIMD form of the processor, named in the output's context as
// blur_target; QUORBLEND_BENCH_TARGET=AVX2 (or another of Highway's target names that the
// processor has) makes it run that one instead, to compare the forms on one machine. For the
// 128-bit forms (SSE4, SSSE3) the program then starts itself again with OpenCV limited to the
// same instructions (OPENCV_CPU_DISABLE), so that the two compare like with like.
//
// The blurs take the same time whatever the pixels hold, so each iteration blurs the result of
// the one before rather than restoring the photograph.
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <unistd.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/box_blur.h"
#include "engine/box_blur_threads.h"
#include "image/cimage.h"
#include "platform/common/memory_bitmap.h"
#include "platform/picture.h"
#include "platform/screen_metrics.h"
#include "platform/soft/std_picture.h"

namespace {

const cv::Mat& Photo() {
    static const cv::Mat photo = [] {
        cv::Mat decoded = cv::imread(QUORBLEND_PHOTO, cv::IMREAD_COLOR);  // blue, green, red
        if (decoded.empty()) {
            std::fprintf(stderr, "cannot read the photograph %s\n", QUORBLEND_PHOTO);
            std::exit(1);
        }
        return decoded;
    }();
    return photo;
}

// The photograph at the given size, in an image buffer.
void LoadInto(Cimage& img, int width, int height) {
    cv::Mat picture;
    cv::resize(Photo(), picture, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    if (!img.CreateNewImage(width, height)) {
        std::fprintf(stderr, "cannot create a %d x %d buffer\n", width, height);
        std::exit(1);
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(img.Pixels().data() + static_cast<std::size_t>(y) * img.Stride(),
                    picture.ptr(y), static_cast<std::size_t>(3) * width);
    }
}

void BlurBuffer(benchmark::State& state, int width, int height) {
    Cimage img;
    LoadInto(img, width, height);
    for (auto _ : state) {
        std::int32_t radiusX = static_cast<std::int32_t>(state.range(0));
        std::int32_t radiusY = radiusX;
        img.Quorblend(radiusX, radiusY);
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
}

void Quorblend(benchmark::State& state) {
    BlurBuffer(state, Photo().cols, Photo().rows);
}

void Quorblend4096x3072(benchmark::State& state) {
    BlurBuffer(state, 4096, 3072);
}

void Quorblend8192x8192(benchmark::State& state) {
    Cimage img;
    LoadInto(img, 8192, 8192);
    const int radius = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        if (threads == 1) {
            std::int32_t radiusX = radius;
            std::int32_t radiusY = radius;
            img.Quorblend(radiusX, radiusY);
        } else {
            engine::BoxBlur24OnThreads(img.Pixels().data(), img.Width(), img.Height(), img.Stride(),
                                       radius, radius, threads);
        }
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] =
        static_cast<double>(threads == 0 ? engine::BlurThreadsOfThisProcessor() : threads);
}

// The blur of the 8192 x 8192 picture in bands on given threads, every band's rows first summed
// from the radius's rows above it: against Quorblend8192x8192/20/1, the cost of the bands'
// start-up rows and copies alone when one thread blurs them all.
void Bands8192x8192(benchmark::State& state) {
    Cimage img;
    LoadInto(img, 8192, 8192);
    const int bands = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        engine::BoxBlur24InBands(img.Pixels().data(), img.Width(), img.Height(), img.Stride(), 20,
                                 20, bands, threads);
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
}

// The photograph as the window holds it: an opaque picture object at 96 dots per inch.
const platform::StdPicture& PhotoPicture() {
    static const platform::StdPicture picture = [] {
        const cv::Mat& photo = Photo();
        cv::Mat bgra;
        cv::cvtColor(photo, bgra, cv::COLOR_BGR2BGRA);
        std::vector<std::uint8_t> bytes(bgra.datastart, bgra.dataend);
        const auto himetric = [](int pixels) {
            return static_cast<std::int32_t>(
                platform::PixelsToHimetric(pixels, platform::TwipsPerPixelX()));
        };
        return platform::StdPicture(photo.cols, photo.rows, std::move(bytes), himetric(photo.cols),
                                    himetric(photo.rows));
    }();
    return picture;
}

void Import(benchmark::State& state) {
    Cimage img;
    for (auto _ : state) {
        img.LoadPictureFromStdPicture(&PhotoPicture());
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
}

void OutPut32(benchmark::State& state) {
    Cimage img;
    img.LoadPictureFromStdPicture(&PhotoPicture());
    const platform::MemoryBitmap shown(img.Width(), img.Height(), 32);
    for (auto _ : state) {
        img.OutPut(shown.Dc());
        benchmark::DoNotOptimize(shown.View().bits);
        benchmark::ClobberMemory();
    }
}

void Press(benchmark::State& state) {
    Cimage img;
    const platform::MemoryBitmap shown(PhotoPicture().PixelWidth(), PhotoPicture().PixelHeight(),
                                       32);
    for (auto _ : state) {
        img.LoadPictureFromStdPicture(&PhotoPicture());
        std::int32_t radiusX = static_cast<std::int32_t>(state.range(0));
        std::int32_t radiusY = radiusX;
        img.Quorblend(radiusX, radiusY);
        img.OutPut(shown.Dc());
        benchmark::DoNotOptimize(shown.View().bits);
        benchmark::ClobberMemory();
    }
}

void ScalarBlur(benchmark::State& state) {
    Cimage img;
    LoadInto(img, Photo().cols, Photo().rows);
    const std::vector<std::uint8_t> source(img.Pixels().begin(), img.Pixels().end());
    const int radius = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::BoxBlur24Scalar(source.data(), img.Pixels().data(), img.Width(), img.Height(),
                                img.Stride(), radius, radius);
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
}

// cv::blur of `source` on one thread, with the window of 2r + 1 by 2r + 1, into an output that
// one blur before the timing has written (as the blurs in place write memory that the picture
// already holds, not fresh pages).
void BlurMat(benchmark::State& state, const cv::Mat& source) {
    cv::setNumThreads(1);
    cv::Mat blurred(source.size(), source.type());
    const int window = 2 * static_cast<int>(state.range(0)) + 1;
    cv::blur(source, blurred, cv::Size(window, window));
    for (auto _ : state) {
        cv::blur(source, blurred, cv::Size(window, window));
        benchmark::DoNotOptimize(blurred.data);
        benchmark::ClobberMemory();
    }
}

void OpenCvBlur(benchmark::State& state) {
    BlurMat(state, Photo());
}

void OpenCvBlur8192x8192(benchmark::State& state) {
    cv::Mat source;
    cv::resize(Photo(), source, cv::Size(8192, 8192), 0, 0, cv::INTER_AREA);
    BlurMat(state, source);
}

void Memcpy(benchmark::State& state) {
    Cimage img;
    LoadInto(img, Photo().cols, Photo().rows);
    std::vector<std::uint8_t> copy(img.Pixels().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), img.Pixels().data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

// Rows first..last - 1 of the picture read and written back in place, each byte changed.
void ReadAndWriteRows(Cimage& img, int first, int last) {
    const std::size_t rowBytes = static_cast<std::size_t>(3) * img.Width();
    for (int y = first; y < last; ++y) {
        std::uint8_t* row = img.Pixels().data() + static_cast<std::size_t>(y) * img.Stride();
        for (std::size_t i = 0; i < rowBytes; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] ^ 0x5A);
        }
    }
}

// The pass over the whole picture on `threads` threads (1: the calling one), a band each.
void ReadAndWrite(Cimage& img, int threads) {
    if (threads == 1) {
        return ReadAndWriteRows(img, 0, img.Height());
    }
    std::vector<std::thread> bands;
    for (int t = 0; t < threads; ++t) {
        bands.emplace_back(ReadAndWriteRows, std::ref(img), img.Height() * t / threads,
                           img.Height() * (t + 1) / threads);
    }
    for (auto& band : bands) {
        band.join();
    }
}

void ReadWrite(benchmark::State& state) {
    Cimage img;
    LoadInto(img, Photo().cols, Photo().rows);
    for (auto _ : state) {
        ReadAndWrite(img, 1);
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
}

void ReadWrite8192x8192(benchmark::State& state) {
    Cimage img;
    LoadInto(img, 8192, 8192);
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ReadAndWrite(img, threads);
        benchmark::DoNotOptimize(img.Pixels().data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}

#define QUORBLEND_RADII Arg(1)->Arg(3)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)
BENCHMARK(Quorblend)->QUORBLEND_RADII;
BENCHMARK(ScalarBlur)->QUORBLEND_RADII;
BENCHMARK(OpenCvBlur)->QUORBLEND_RADII;
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(Quorblend4096x3072)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Unit(benchmark::kMillisecond);
BENCHMARK(OutPut32)->Unit(benchmark::kMillisecond);
BENCHMARK(Press)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Quorblend8192x8192)
    ->Args({20, 1})
    ->Args({20, 2})
    ->Args({20, 8})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvBlur8192x8192)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWrite8192x8192)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(Bands8192x8192)->Args({8, 1})->Unit(benchmark::kMillisecond);

// The SIMD target the blur runs: the best of those the engine is built for (this file is built
// with the same list) that the processor has, or that QUORBLEND_BENCH_TARGET leaves.
std::int64_t BlurTarget() {
    const std::int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
    return targets & -targets;
}

// Forces the blur onto the target named by QUORBLEND_BENCH_TARGET, if any; false if the
// processor has no such target.
bool ChooseTarget() {
    const char* wanted = std::getenv("QUORBLEND_BENCH_TARGET");
    if (wanted == nullptr || *wanted == '\0') {
        return true;
    }
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        if (std::string(hwy::TargetName(target)) == wanted) {
            hwy::SetSupportedTargetsForTest(target);
            return BlurTarget() == target;
        }
    }
    return false;
}

// The instructions OpenCV leaves alone when the blur runs a 128-bit form: those beyond SSE4.2.
constexpr const char* kOpenCvBeyondSse4 = "AVX,FP16,FMA3,AVX2,AVX512F";

// For a 128-bit form, starts the program again with OpenCV limited to SSE4 unless it is already;
// returns only where it need not (or cannot) start again.
void LimitOpenCvToSse4(char** argv) {
    const char* wanted = std::getenv("QUORBLEND_BENCH_TARGET");
    if (wanted == nullptr || (std::string(wanted) != "SSE4" && std::string(wanted) != "SSSE3") ||
        std::getenv("OPENCV_CPU_DISABLE") != nullptr) {
        return;
    }
    setenv("OPENCV_CPU_DISABLE", kOpenCvBeyondSse4, 1);
    execv("/proc/self/exe", argv);
    std::perror("cannot start the benchmark again with OpenCV limited to SSE4");
}

}  // namespace

int main(int argc, char** argv) {
    LimitOpenCvToSse4(argv);
    if (!ChooseTarget()) {
        std::fprintf(stderr, "the blur has no target %s on this processor\n",
                     std::getenv("QUORBLEND_BENCH_TARGET"));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::AddCustomContext("blur_target", hwy::TargetName(BlurTarget()));
    if (const char* disabled = std::getenv("OPENCV_CPU_DISABLE")) {
        benchmark::AddCustomContext("opencv_cpu_disable", disabled);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
