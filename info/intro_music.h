// The intro's music: an HSC-Tracker module compiled from info/content/intro_music.score by
// tools/hscc at build time.
#pragma once

#include <cstdint>
#include <span>

std::span<const std::uint8_t> IntroMusic();
