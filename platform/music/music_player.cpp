#include "platform/music_player.h"

#include <adplug/emuopl.h>
#include <adplug/hsc.h>
#include <adplug/silentopl.h>
#include <binstr.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/music/hsc_check.h"
#include "platform/music/music_drive.h"
#include "platform/music/opl_tap.h"

namespace {

// AdPlug reads modules through a file provider; this one hands out the module's bytes.
class ModuleInMemory : public CFileProvider {
 public:
  explicit ModuleInMemory(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  binistream* open(std::string) const override {
    // binisstream only reads from the buffer.
    return new binisstream(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
  }
  void close(binistream* f) const override { delete f; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// AdPlug picks the loader by the name's extension.
constexpr const char* kModuleName = "music.hsc";

constexpr std::int64_t kSampleUnitsPerTick = std::int64_t{kMusicSampleRate} * 10;  // per 182 samples

struct MusicState {
  std::array<std::atomic<std::uint8_t>, kStatusBlockBytes> status{};
  std::atomic<bool> fade_requested{false};

  // Owned by the thread that plays (see platform/music/music_drive.h).
  std::unique_ptr<Copl> chip;
  std::unique_ptr<OplTap> tap;
  std::unique_ptr<CPlayer> player;
  bool emulated = false;  // the chip renders samples (else it is silent and renders none)
  std::uint32_t ticks = 0;
  int restarts = 0;
  std::int64_t sample_units = 0;  // what is left of a sample at the last tick, in 1/182
  std::size_t samples_to_tick = 0;

  // Set by tests.
  bool by_hand = false;
  bool by_hand_emulator = false;
  OplTapSink sink;
  bool exit_hook_set = false;
};

MusicState g_music;

void SetStatus(int index, std::uint8_t value) {
  g_music.status[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
}
std::uint8_t GetStatus(int index) {
  return g_music.status[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

void SetLevel(int channel, std::uint8_t level) { SetStatus(kStatusLevelBase + 1 + channel, level); }

void ClearStatus() {
  for (auto& byte : g_music.status) byte.store(0, std::memory_order_relaxed);
  for (int ch = 0; ch < kOplChannels; ++ch) SetLevel(ch, kLevelNone);
}

// Levels fall by one a tick; after 0 the channel shows nothing until its next note.
void LowerLevels() {
  for (int ch = 0; ch < kOplChannels; ++ch) {
    const std::uint8_t level = GetStatus(kStatusLevelBase + 1 + ch);
    if (level == kLevelNone) continue;
    SetLevel(ch, level == 0 ? kLevelNone : static_cast<std::uint8_t>(level - 1));
  }
}

void PublishPosition() {
  SetStatus(kStatusOrder, static_cast<std::uint8_t>(g_music.player->getorder()));
  SetStatus(kStatusRow, static_cast<std::uint8_t>(g_music.player->getrow()));
  SetStatus(kStatusFadeStep, static_cast<std::uint8_t>(g_music.tap->FadeStep()));
  for (int i = 0; i < 4; ++i) SetStatus(kStatusTicks + i, static_cast<std::uint8_t>(g_music.ticks >> (8 * i)));
  SetStatus(kStatusRestarts, static_cast<std::uint8_t>(std::min(g_music.restarts, 255)));
}

std::unique_ptr<Copl> MakeChip(bool emulated) {
  if (!emulated) return std::make_unique<CSilentopl>();
  auto emulator = std::make_unique<CEmuopl>(kMusicSampleRate, true, false);
  emulator->settype(Copl::TYPE_OPL2);  // else it mixes two chips at half the level
  return emulator;
}

}  // namespace

void MusicStepOneTick() {
  if (!g_music.player) return;
  LowerLevels();
  if (g_music.fade_requested.load(std::memory_order_relaxed) && g_music.tap->FadeStep() < kMaxFadeStep)
    g_music.tap->SetFadeStep(g_music.tap->FadeStep() + 1);
  const unsigned order_before = g_music.player->getorder();
  // The HSC player goes on from the first order position by itself at the end of the song;
  // its answer (false from then on) only tells that the end was passed.
  const bool playing = g_music.player->update();
  g_music.tap->Record({OplEvent::Kind::kStep, 0, 0, playing});
  ++g_music.ticks;
  if (g_music.player->getorder() < order_before) ++g_music.restarts;
  PublishPosition();
}

void MusicRenderSamples(std::int16_t* samples, std::size_t count) {
  while (count > 0) {
    if (g_music.samples_to_tick == 0) {
      MusicStepOneTick();
      g_music.sample_units += kSampleUnitsPerTick;
      g_music.samples_to_tick = static_cast<std::size_t>(g_music.sample_units / kMusicTicksPer10s);
      g_music.sample_units %= kMusicTicksPer10s;
    }
    const std::size_t n = std::min(count, g_music.samples_to_tick);
    if (g_music.chip && g_music.emulated) {
      g_music.chip->update(samples, static_cast<int>(n));
    } else {
      std::fill_n(samples, n, std::int16_t{0});
    }
    samples += n;
    count -= n;
    g_music.samples_to_tick -= n;
  }
}

void MusicStart(std::span<const std::uint8_t> module, std::uint8_t /*mode: only timer ticks*/) {
  MusicStop();
  MusicRelease();
  if (!g_music.exit_hook_set) {
    // Before the program's statics go: the thread must not outlive them.
    std::atexit([] { MusicStop(); });
    g_music.exit_hook_set = true;
  }
  ClearStatus();
  if (!HscModuleIsPlayable(module)) return;
  g_music.fade_requested = false;
  g_music.ticks = 0;
  g_music.restarts = 0;
  g_music.sample_units = 0;
  g_music.samples_to_tick = 0;

  // The drive is chosen first: without a sound device nothing needs the emulator.
  const MusicOutput output = g_music.by_hand ? MusicOutput::kByHand : OpenMusicDrive();
  const bool emulated = g_music.by_hand ? g_music.by_hand_emulator : output == MusicOutput::kSoundDevice;
  g_music.chip = MakeChip(emulated);
  g_music.emulated = emulated;
  g_music.tap = std::make_unique<OplTap>(*g_music.chip, [](int channel, std::uint8_t level) { SetLevel(channel, level); });
  g_music.tap->SetSink(g_music.sink);
  auto player = std::make_unique<ChscPlayer>(g_music.tap.get());
  if (!player->load(kModuleName, ModuleInMemory(module))) {
    StopMusicDrive();
    MusicRelease();
    return;
  }
  g_music.player = std::move(player);
  PublishPosition();
  SetStatus(kStatusPlaying, 1);
  SetStatus(kStatusOutput, static_cast<std::uint8_t>(output));
  if (!g_music.by_hand) RunMusicDrive();
}

void MusicStatus(std::uint8_t* buffer) {
  for (int i = 0; i < kStatusBlockBytes; ++i) buffer[i] = GetStatus(i);
}

void MusicFadeOut() { g_music.fade_requested.store(true, std::memory_order_relaxed); }

void MusicStop() {
  StopMusicDrive();
  if (g_music.tap) g_music.tap->Silence();
  SetStatus(kStatusPlaying, 0);
  SetStatus(kStatusOutput, static_cast<std::uint8_t>(MusicOutput::kNone));
}

void MusicRelease() {
  if (MusicDriveRunning()) return;  // still playing: MusicStop comes first
  g_music.player.reset();
  g_music.tap.reset();
  g_music.chip.reset();
}

void SetManualMusicDrive(bool manual, bool with_emulator) {
  g_music.by_hand = manual;
  g_music.by_hand_emulator = manual && with_emulator;
}

bool ManualMusicDrive() { return g_music.by_hand; }

void SetMusicTap(OplTapSink sink) {
  g_music.sink = std::move(sink);
  if (g_music.tap && !MusicDriveRunning()) g_music.tap->SetSink(g_music.sink);
}

std::uint8_t MusicChipRegister(int reg) { return g_music.tap ? g_music.tap->ChipRegister(reg) : 0; }

bool MusicRunning() { return MusicDriveRunning(); }

void ResetMusicPlayer() {
  SetMusicTap(nullptr);  // the test's sink may be gone already
  MusicStop();
  MusicRelease();
  g_music.by_hand = false;
  g_music.by_hand_emulator = false;
  g_music.sink = nullptr;
  ClearStatus();
}
