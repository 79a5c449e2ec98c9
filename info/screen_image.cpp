/*
 * Copies a picture straight into video memory, cut at kVideoBytes.
 */
#include "info/screen_image.h"

#include <cstring>

#include "platform/screen.h"

void ShowScreenImageBytes(const std::uint8_t* bytes, std::size_t size) {
  std::memcpy(VideoMemory(), bytes, size < kVideoBytes ? size : static_cast<std::size_t>(kVideoBytes));
}
