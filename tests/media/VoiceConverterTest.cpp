/*
 * Checks the conversion between 8 kHz WAV recordings and AMR voice files in both directions. The
 * helpers build WAV bytes in memory, write them to the tmp directory and read the products back,
 * so sizes, headers and samples can be compared byte for byte. The free functions return the
 * number of frames converted. The AudioConverter class on top of them reports success or an error
 * and is stricter about leftovers and file modes. Much of the arithmetic rests on one frame being
 * 20 ms: 160 samples, or 320 bytes of 16-bit mono.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "media/AudioConverter.h"
#include "media/VoiceFileFormat.h"
#include "platform/foundation/AppPaths.h"

namespace {

namespace fs = std::filesystem;

// Low byte first, as WAV requires: 8000 is 0x1F40 and becomes 40 1F. Negative samples come out in
// two's complement, so -3 becomes FD FF.
std::string le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// At 8000 samples a second, tone(8000) is one second of sound and 16000 bytes.
std::string tone(int samples, double hz = 440, double amplitude = 8000) {
  std::string pcm;
  for (int i = 0; i < samples; ++i) pcm += le16(static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 8000))));
  return pcm;
}

// A recorder's WAV file: format chunk of `fmtSize` bytes, optional chunks before "data".
std::string wavFile(const std::string& pcm, int fmtSize = 16, const std::string& extraChunks = "") {
  // In order: PCM, one channel, sample rate, bytes per second, bytes per sample frame, bits per
  // sample. These fill 16 bytes, and a larger `fmtSize` appends zeros.
  std::string fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  fmt.resize(fmtSize, '\0');
  std::string body = "WAVE" + std::string("fmt ") + le32(fmtSize) + fmt + extraChunks + "data" + le32(pcm.size()) + pcm;
  // The RIFF size counts what follows it, so it leaves out these first 8 bytes.
  return "RIFF" + le32(body.size()) + body;
}

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path write(const std::string& name, const std::string& bytes) {
  fs::create_directories(platform::AppPaths::tmp());
  auto path = platform::AppPaths::tmp() / name;
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // path is handed out. An existing file is overwritten.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint8_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

// The samples of a WAV file this converter wrote.
std::vector<int> samplesOf(const std::string& wav) {
  std::vector<int> out;
  // An odd byte at the end is ignored. The cast to 16 bits restores the sign: FD FF is 0xFFFD,
  // which becomes -3.
  for (std::size_t at = kWavHeaderSize; at + 1 < wav.size(); at += 2)
    out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) | static_cast<std::uint8_t>(wav[at + 1]) << 8));
  return out;
}

TEST(WavToAmr, OneSecondGivesFiftyModeSevenFrames) {
  struct Case {
    const char* name;
    std::string wav;
  };
  // 8000 samples make 8000 / 160 = 50 frames. The last row has 100 samples more, too few for
  // another frame, so it gives 50 as well.
  const std::vector<Case> cases = {
      {"format chunk of 16", wavFile(tone(8000), 16)},
      {"format chunk of 20", wavFile(tone(8000), 20)},
      {"chunks before data", wavFile(tone(8000), 16, "LIST" + le32(6) + "abcdef" + "fact" + le32(4) + le32(8000))},
      {"a partial last frame", wavFile(tone(8000 + 100), 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wav = write("in.wav", c.wav);
    const auto amrPath = platform::AppPaths::tmp() / "out.amr";
    EXPECT_EQ(ConvertWavFileToAmrFile(wav, amrPath, 1, 16), 50);
    const auto amr = read(amrPath);
    ASSERT_EQ(amr.size(), 6u + 50 * 32);
    EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
    // Each frame starts with a byte holding its type in bits 3 to 6 and a quality bit: 7 << 3 | 4
    // = 0x3C.
    for (int f = 0; f < 50; ++f) EXPECT_EQ(static_cast<std::uint8_t>(amr[6 + f * 32]), 0x3C) << f;
  }
}

TEST(AmrToWav, WritesTheFortyEightByteHeaderAndRoundTripsATone) {
  const auto wav = write("in.wav", wavFile(tone(8000), 20));
  const auto amr = platform::AppPaths::tmp() / "v.amr";
  ASSERT_TRUE(AudioConverter::ConvertWavToAmrWithWavPath(wav, amr));
  const auto back = platform::AppPaths::tmp() / "back.wav";
  ASSERT_TRUE(AudioConverter::ConvertAmrToWavWithAmrPath(amr, back));

  const auto out = read(back);
  // 48 bytes of header and 50 frames of 320 bytes. The header is 4 bytes longer than the common 44
  // because its format chunk has 20 bytes.
  ASSERT_EQ(out.size(), 16048u);
  std::string header = "RIFF" + le32(16040) + "WAVE" + "fmt " + le32(20) + le16(1) + le16(1) + le32(8000) + le32(16000) +
                       le16(2) + le16(16) + le32(0) + "data" + le32(16000);
  EXPECT_EQ(out.substr(0, 48), header);

  // The codec keeps the tone: after its start-up, the same loudness and the same pitch.
  const auto samples = samplesOf(out);
  double energy = 0;
  int crossings = 0;
  // Leaves out the first 1600 samples, 0.2 s, in which the codec settles.
  for (std::size_t i = 1600; i < samples.size(); ++i) {
    energy += static_cast<double>(samples[i]) * samples[i];
    // A sine changes sign twice per period, so 0.8 s at 440 Hz gives about 704 crossings.
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  const double rms = std::sqrt(energy / (samples.size() - 1600));
  // The RMS of a sine is its amplitude over the square root of 2, here about 5657; the codec is
  // lossy, so 2000 either way is allowed.
  EXPECT_NEAR(rms, 8000 / std::sqrt(2.0), 8000 * 0.25);
  EXPECT_NEAR(crossings, 2 * 440 * 0.8, 20);  // 0.8 s of a 440 Hz tone
}

TEST(AmrToWav, SkipsStrayBytesAndRefusesWhatIsNotAnAmrFile) {
  const auto wav = write("in.wav", wavFile(tone(1600)));
  const auto amrPath = platform::AppPaths::tmp() / "v.amr";
  ASSERT_EQ(ConvertWavFileToAmrFile(wav, amrPath, 1, 16), 10);
  const auto amr = read(amrPath);

  // Stray bytes (none of them 0x3C) between the third and the fourth frame.
  std::string stray = amr.substr(0, 6 + 3 * 32) + std::string("\x01\x02\xFF\x00", 4) + amr.substr(6 + 3 * 32);
  const auto back = platform::AppPaths::tmp() / "back.wav";
  EXPECT_EQ(ConvertAmrFileToWavFile(write("stray.amr", stray), back), 10);
  EXPECT_EQ(read(back).size(), 48u + 10 * 320);

  struct Case {
    const char* name;
    std::string bytes;
    bool wavLeft;  // the file function leaves a header-only WAV, as with any failure after creating it
  };
  // The two frame types have no size in the rate table, and the 40 bytes after them rule out a
  // short file as the cause. The cut frame has 20 of its 32 bytes.
  const std::vector<Case> cases = {
      {"wrong magic", "#!AMR-WB\n" + amr.substr(6), false},
      {"empty", "", false},
      {"magic only", "#!AMR\n", true},
      {"first frame cut short", amr.substr(0, 6 + 20), true},
      {"frame type 9", "#!AMR\n" + std::string(1, static_cast<char>(9 << 3 | 4)) + std::string(40, '\0'), true},
      {"frame type 15", "#!AMR\n" + std::string(1, static_cast<char>(15 << 3 | 4)) + std::string(40, '\0'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = platform::AppPaths::tmp() / (std::string(c.name) + ".wav");
    EXPECT_EQ(ConvertAmrFileToWavFile(write("bad.amr", c.bytes), target), 0);
    EXPECT_EQ(fs::exists(target), c.wavLeft);
    if (c.wavLeft) EXPECT_EQ(read(target).size(), 48u);
    // The class leaves no file behind for a player to find.
    fs::remove(target);
    auto refused = AudioConverter::convertAmrToWav(write("bad.amr", c.bytes), target);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, AudioConverter::kUnreadable);
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_FALSE(AudioConverter::ConvertAmrToWavWithAmrPath(platform::AppPaths::tmp() / "missing.amr", back));
}

// A recording of a few MB of small frames decoded to gigabytes of WAV: past two minutes an AMR file
// is refused, not cut, and nothing of it is left. What the converter writes is the user's alone.
TEST(AmrToWav, RecordingsPastTwoMinutesAreRefusedAndFilesAreTheUsersAlone) {
  // Builds a file of equal frames whose size and first byte both follow the type: 32 bytes each
  // for type 7, 13 for type 0.
  const auto frames = [](std::uint32_t count, char type) {
    std::string frame(static_cast<std::size_t>(AmrFrameSize(type)), '\0');
    frame[0] = static_cast<char>(type << 3 | 4);
    std::string bytes = "#!AMR\n";
    for (std::uint32_t i = 0; i < count; ++i) bytes += frame;
    return bytes;
  };
  const auto wav = platform::AppPaths::tmp() / "long.wav";
  struct Case {
    const char* name;
    std::string amr;
    bool converted;
  };
  // The limit counts frames, not bytes: 40000 frames of 13 bytes are only about 520 KB, but would
  // decode to 40000 * 320 = 12.8 MB, or 800 s of sound.
  const std::vector<Case> cases = {
      {"two minutes at 12.2 kbit/s", frames(AudioConverter::kMaximumWavFrames, 7), true},
      {"one frame more", frames(AudioConverter::kMaximumWavFrames + 1, 7), false},
      {"forty thousand frames of 4.75 kbit/s", frames(40000, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous row's product, which would otherwise satisfy or spoil the checks on
    // existence.
    fs::remove(wav);
    const auto amr = write("long.amr", c.amr);
    auto made = AudioConverter::convertAmrToWav(amr, wav);
    EXPECT_EQ(ConvertAmrFileToWavFile(amr, platform::AppPaths::tmp() / "file-function.wav") > 0, c.converted);
    if (c.converted) {
      ASSERT_TRUE(made) << made.error();
      EXPECT_EQ(*made, AudioConverter::kMaximumWavFrames);
      EXPECT_EQ(fs::file_size(wav), 48u + 320u * AudioConverter::kMaximumWavFrames);
      EXPECT_EQ(fs::status(wav).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    } else {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().code, AudioConverter::kTooLong);
      EXPECT_FALSE(fs::exists(wav));
    }
    std::vector<std::string> left;
    // Looks for files with ".part" in their names, so that neither a finished nor a refused
    // conversion leaves a partial file behind.
    for (const auto& e : fs::directory_iterator(platform::AppPaths::tmp())) {
      if (e.path().filename().string().find(".part") != std::string::npos) left.push_back(e.path().filename().string());
    }
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
  }

  // The other direction too, over a file already there with a wider mode.
  const auto recorded = write("recorded.wav", wavFile(tone(1600)));
  const auto sent = write("sent.amr", "old");
  // The old file is readable by everyone; the converted one must not inherit that mode.
  fs::permissions(sent, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(AudioConverter::ConvertWavToAmrWithWavPath(recorded, sent));
  EXPECT_EQ(fs::status(sent).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WavToAmr, EndsOnFilesWithoutSampleData) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string noData = wavFile("", 16);
  // With no samples the file ends in "data" and a zero size, 8 bytes that are cut off here.
  noData.resize(noData.size() - 8);  // the "data" chunk header gone
  // Read as a signed number, 0xFFFFFFF8 is -8, the length of a chunk header; a reader that added
  // it would return to the same chunk without end. The last row is one sample short of the 160 a
  // frame needs.
  const std::vector<Case> cases = {
      {"no data chunk", noData},
      {"a chunk size past the end", wavFile("", 16, "junk" + le32(0xFFFFFFF0u))},
      {"a chunk size that would step back", wavFile("", 16, "junk" + le32(0xFFFFFFF8u) + "more")},
      {"header cut short", "RIFF" + le32(4)},
      {"shorter than one frame", wavFile(tone(159))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto amr = platform::AppPaths::tmp() / "out.amr";
    EXPECT_FALSE(AudioConverter::ConvertWavToAmrWithWavPath(write("in.wav", c.bytes), amr));
    // The magic is written before the first frame is read, so an input without a full frame leaves
    // just these 6 bytes.
    EXPECT_EQ(read(amr), "#!AMR\n");
  }
  EXPECT_FALSE(AudioConverter::ConvertWavToAmrWithWavPath(platform::AppPaths::tmp() / "missing.wav",
                                                         platform::AppPaths::tmp() / "never.amr"));
  // An input that cannot be opened must not even create the output.
  EXPECT_FALSE(fs::exists(platform::AppPaths::tmp() / "never.amr"));
}

TEST(WavSpeechFrame, ReadsEachStatedLayout) {
  struct Case {
    const char* name;
    int channels, bits;
    std::string frame;  // one frame's bytes
    // Counts samples over all channels, so a stereo frame gives 320; 0 means the layout is refused
    // or the data is short.
    int items;          // what the reader answers
    std::int16_t first;
  };
  std::string stereo16, mono8(160, '\x80'), stereo8;
  for (int i = 0; i < 160; ++i) stereo16 += le16(-3) + le16(0);
  for (int i = 0; i < 160; ++i) stereo8 += std::string("\xFF\x01", 2);
  // Stereo 16 gives (-3 + 0) / 2 = -1.5, rounded down to -2. Eight-bit samples are shifted left by
  // 7: 0x80 becomes 128 << 7 = 16384, and the left byte 0xFF becomes 32640. The last row's 318
  // bytes are 159 samples.
  const std::vector<Case> cases = {
      {"mono 16", 1, 16, le16(-1234) + std::string(318, '\0'), 160, -1234},
      {"stereo 16: half the sum, rounded down", 2, 16, stereo16, 320, -2},
      {"mono 8: shifted, not re-centred", 1, 8, mono8, 160, 16384},
      {"stereo 8: the left byte", 2, 8, stereo8, 320, 255 << 7},
      {"three channels", 3, 16, std::string(960, '\0'), 0, 0},
      {"24 bits", 1, 24, std::string(480, '\0'), 0, 0},
      {"less than a frame", 1, 16, std::string(318, '\0'), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.frame;
    // The stream reads straight from `bytes`, so that copy has to live until fclose.
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_TRUE(f);
    std::int16_t speech[kVoiceFrameSamples] = {};
    EXPECT_EQ(ReadWavSpeechFrame(f, c.channels, c.bits, speech), c.items);
    if (c.items) EXPECT_EQ(speech[0], c.first);
    std::fclose(f);
  }
}

TEST(AmrFrameSize, FollowsTheRateTableAndRefusesUnknownTypes) {
  // Indexed by frame type, sizes in bytes with the leading type byte included, hence 32 for type
  // 7. Zero marks a type that is not accepted.
  const int expected[] = {13, 14, 16, 18, 20, 21, 27, 32, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int type = 0; type < 16; ++type) EXPECT_EQ(AmrFrameSize(type), expected[type]) << type;
  EXPECT_EQ(AmrFrameSize(-1), 0);
}

}  // namespace
