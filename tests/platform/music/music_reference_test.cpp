// The music player against material nobody here made: an HSC module from AdPlug's own test
// suite, its reference log of OPL register writes, and AdPlug's command-line player. The
// material lives outside the repository (TUVO_TESTDATA, or shared/testdata beside the
// source tree); without it the tests skip.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/music/opl_tap.h"
#include "platform/music_player.h"
#include "testing/clean_state_test.h"
#include "testing/music_by_hand.h"

namespace {

namespace fs = std::filesystem;

fs::path TestData() {
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("TUVO_TESTDATA")) candidates.emplace_back(env);
  candidates.emplace_back(fs::path(TUVO_SOURCE_DIR) / ".." / "shared" / "testdata");
  candidates.emplace_back(fs::path(TUVO_SOURCE_DIR) / ".." / ".." / "shared" / "testdata");
  for (const fs::path& p : candidates)
    if (fs::exists(p / "hsc" / "SMKEREM.HSC")) return p;
  return {};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class MusicReferenceTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    data_ = TestData();
    if (data_.empty()) GTEST_SKIP() << "no shared test data (set TUVO_TESTDATA)";
    module_ = ReadBytes(data_ / "hsc" / "SMKEREM.HSC");
    ResetMusicPlayer();
  }
  
  fs::path data_;
  std::vector<std::uint8_t> module_;
};

// The log as AdPlug's test suite writes it: "init", "reg <- val" in hex, "r18.20" after
// each step while the song has not ended; the first step past the end closes it.
TEST_F(MusicReferenceTest, RegisterTapReproducesAdPlugsLog) {
  UseMusicByHand(false);
  std::vector<std::string> log;
  bool ended = false;
  SetMusicTap([&](const OplEvent& e) {
    if (ended) return;
    char line[32];
    switch (e.kind) {
      case OplEvent::Kind::kInit: log.emplace_back("init"); break;
      case OplEvent::Kind::kWrite:
        std::snprintf(line, sizeof line, "%x <- %x", e.reg, e.value);
        log.emplace_back(line);
        break;
      case OplEvent::Kind::kStep:
        if (e.song_playing) {
          log.emplace_back("r18.20");
        } else {
          ended = true;
        }
        break;
    }
  });
  MusicStart(module_, 0);
  for (int tick = 0; tick < 10'000 && !ended; ++tick) MusicTick();
  SetMusicTap(nullptr);
  ASSERT_TRUE(ended);

  const std::vector<std::string> reference = ReadLines(data_ / "hsc" / "SMKEREM.ref");
  for (std::size_t i = 0; i < std::min(log.size(), reference.size()); ++i)
    ASSERT_EQ(log[i], reference[i]) << "line " << i + 1;
  EXPECT_EQ(log.size(), reference.size());
}

// Mono 16-bit samples of a WAV file.
std::vector<std::int16_t> ReadWavSamples(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::uint32_t size = u32(at + 4);
    if (id == "data") {
      std::vector<std::int16_t> samples(std::min<std::size_t>(size, bytes.size() - at - 8) / 2);
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[at + 8 + 2 * i] | bytes[at + 9 + 2 * i] << 8);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// Loudness in dB full scale over windows of a quarter second.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples) {
  constexpr std::size_t kWindow = kMusicSampleRate / 4;
  std::vector<double> db;
  for (std::size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
    double sum = 0;
    for (std::size_t i = start; i < start + kWindow; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    db.push_back(10 * std::log10(sum / kWindow / (32768.0 * 32768.0) + 1e-12));
  }
  return db;
}

TEST_F(MusicReferenceTest, RendersLikeAdPlugsOwnPlayer) {
  if (std::system("command -v adplay >/dev/null 2>&1") != 0) GTEST_SKIP() << "adplay is not installed";
  const fs::path dir = fs::temp_directory_path() / ("tuvo_adplay_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path wav = dir / "adplay.wav";
  // The same emulator (Tatsuyuki Satoh's, AdPlug's CEmuopl), once through the song.
  const std::string command = "adplay -O disk -d '" + wav.string() + "' -o --mono --16bit -f 44100 -e satoh -q '" +
                              (data_ / "hsc" / "SMKEREM.HSC").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::int16_t> theirs = ReadWavSamples(wav);
  fs::remove_all(dir);
  ASSERT_GT(theirs.size(), std::size_t{kMusicSampleRate});

  // This player plays on for ever: the song's length is where it starts again.
  UseMusicByHand(true);
  MusicStart(module_, 0);
  std::vector<std::int16_t> ours;
  std::uint8_t status[kStatusBlockBytes] = {};
  constexpr std::size_t kChunk = 64;
  while (ours.size() < theirs.size() * 2) {
    const std::size_t at = ours.size();
    ours.resize(at + kChunk);
    MusicRender(ours.data() + at, kChunk);
    MusicStatus(status);
    if (status[kStatusRestarts] > 0) break;
  }
  // The restart's tick began in the last chunk; its samples are not part of the song.
  const double tick_samples = kMusicSampleRate * 10.0 / kMusicTicksPer10s;
  EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(theirs.size()), tick_samples + kChunk);

  // adplay leaves its emulator at two OPL2 chips mixed at half the level each: the same
  // envelope 6 dB lower. Shifted by the mean difference, every quarter second must agree.
  const std::vector<double> a = Envelope(ours), b = Envelope(theirs);
  const std::size_t windows = std::min(a.size(), b.size());
  ASSERT_GT(windows, 300u);
  double offset = 0;
  for (std::size_t i = 0; i < windows; ++i) offset += a[i] - b[i];
  offset /= static_cast<double>(windows);
  EXPECT_NEAR(offset, 20 * std::log10(2.0), 0.2);
  int far_apart = 0;
  for (std::size_t i = 0; i < windows; ++i) {
    if (std::abs(a[i] - b[i] - offset) > 0.5) {
      if (far_apart < 5) ADD_FAILURE() << "quarter second " << i << ": " << a[i] << " dB here, " << b[i] << " dB in adplay";
      ++far_apart;
    }
  }
  EXPECT_EQ(far_apart, 0) << "of " << windows << " quarter seconds";
}

}  // namespace
