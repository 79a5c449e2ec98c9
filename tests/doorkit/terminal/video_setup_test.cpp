/*
 * Runs VideoSetup in a colour and a monochrome mode and checks the screen segment it picks, with
 * direct video and DESQview off.
 */
#include "doorkit/terminal/video_setup.h"

#include <gtest/gtest.h>

#include "doorkit/session/session.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"

namespace {

class VideoSetupTest : public CleanStateTest {
 protected:
  };

TEST_F(VideoSetupTest, ColourAndMonochromeScreenMemory) {
  const struct {
    std::uint8_t mode;
    std::uint16_t segment;
  } cases[] = {{3, 0xB800}, {7, 0xB000}};
  for (const auto& c : cases) {
    LocalScreen().video_mode = c.mode;
    LocalScreen().direct_video = true;
    // Cleared on each pass, so the segment checked is the one this call stored.
    Session().VideoSegment = 0;
    VideoSetup();
    EXPECT_EQ(Session().VideoSegment, c.segment);
    EXPECT_FALSE(LocalScreen().direct_video);  // the configuration may switch it back on
    EXPECT_FALSE(Session().DesqviewPresent);
    EXPECT_EQ(DesqviewVersion, 0);
  }
}

}  // namespace
