#include "doorkit/terminal/video_setup.h"

#include "doorkit/session/session.h"
#include "platform/screen.h"

std::uint16_t DesqviewVersion = 0;

namespace {
constexpr std::uint8_t kMonochromeMode = 7;
}

void VideoSetup() {
  LocalScreen().direct_video = false;
  Session().VideoSegment = LocalScreen().video_mode == kMonochromeMode ? 0xB000 : 0xB800;
  // No DESQview runs on Linux, so there is no shadow buffer to ask for.
  Session().DesqviewPresent = false;
  DesqviewVersion = 0;
}

void ResetVideoSetup() { DesqviewVersion = 0; }
