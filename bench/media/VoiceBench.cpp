// The voice converter's whole-file speed beside opencore-amr's own encode and decode of the same
// frames in memory, so what the file layer adds is read off one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "media/AudioConverter.h"
#include "media/VoiceFileFormat.h"

namespace {

namespace fs = std::filesystem;
// Length of the clip that each benchmark handles per iteration; a narrowband AMR frame lasts 20
// ms, so 10 s makes 500 frames.
constexpr int kSeconds = 10;
constexpr int kFrames = kSeconds * 50;

// A 440 Hz sine at 8,000 samples a second, one period about every 18 samples; its peak of 8000
// stays well inside 16 bits.
std::vector<std::int16_t> tone() {
  std::vector<std::int16_t> pcm(kFrames * kVoiceFrameSamples);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 8000.0)));
  return pcm;
}

struct Files {
  fs::path dir = fs::temp_directory_path() / ("media-bench-" + std::to_string(::getpid()));
  // These paths are built from `dir`, so it must stay declared above them: members are initialised
  // in declaration order.
  fs::path wav = dir / "in.wav", amr = dir / "in.amr", out = dir / "out";
  Files() {
    fs::create_directories(dir);
    std::FILE* f = std::fopen(wav.c_str(), "wb");
    PutWavFileHeader(f, kFrames);
    const auto pcm = tone();
    std::fwrite(pcm.data(), 2, pcm.size(), f);  // little-endian hosts only, as the bench machines
    // Closing flushes the buffered samples, which must be on disk before the converter opens the
    // file by its path.
    std::fclose(f);
    ConvertWavFileToAmrFile(wav, amr, 1, 16);
  }
  ~Files() { fs::remove_all(dir); }
};

// Made on the first call and removed at exit. The benchmarks call it before their loops, so
// writing the inputs is not timed.
Files& files() {
  static Files f;
  return f;
}

void BM_ConvertWavToAmr(benchmark::State& state) {
  auto& f = files();
  for (auto _ : state) benchmark::DoNotOptimize(ConvertWavFileToAmrFile(f.wav, f.out, 1, 16));
  // The rate multiplies the clip's seconds by the iterations and divides by the time taken: 10 s
  // converted in 5 ms reads as 2000.
  state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ConvertAmrToWav(benchmark::State& state) {
  auto& f = files();
  for (auto _ : state) benchmark::DoNotOptimize(ConvertAmrFileToWavFile(f.amr, f.out));
  state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpencoreEncodeOnly(benchmark::State& state) {
  const auto pcm = tone();
  std::uint8_t out[64];
  for (auto _ : state) {
    // The encoder carries state from frame to frame, so each iteration starts a new one, as a
    // separate file would need.
    void* encoder = Encoder_Interface_init(0);
    for (int f = 0; f < kFrames; ++f)
      benchmark::DoNotOptimize(Encoder_Interface_Encode(encoder, MR122, pcm.data() + f * kVoiceFrameSamples, out, 0));
    Encoder_Interface_exit(encoder);
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpencoreDecodeOnly(benchmark::State& state) {
  const auto pcm = tone();
  // An MR122 frame takes 32 bytes, its header byte included, so frame f starts at f * 32. Encoding
  // happens before the loop and leaves only decoding timed.
  std::vector<std::uint8_t> frames(kFrames * 32);
  void* encoder = Encoder_Interface_init(0);
  for (int f = 0; f < kFrames; ++f) Encoder_Interface_Encode(encoder, MR122, pcm.data() + f * kVoiceFrameSamples, &frames[f * 32], 0);
  Encoder_Interface_exit(encoder);
  std::int16_t samples[kVoiceFrameSamples];
  for (auto _ : state) {
    void* decoder = Decoder_Interface_init();
    for (int f = 0; f < kFrames; ++f) {
      Decoder_Interface_Decode(decoder, &frames[f * 32], samples, 0);
      benchmark::DoNotOptimize(samples);
    }
    Decoder_Interface_exit(decoder);
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Benchmarks run in the order registered, which puts each conversion's result directly above its
// codec-only reference.
BENCHMARK(BM_ConvertWavToAmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpencoreEncodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAmrToWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpencoreDecodeOnly)->Unit(benchmark::kMillisecond);
