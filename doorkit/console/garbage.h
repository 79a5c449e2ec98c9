// Line noise for the sysop's garbage key: random characters, control characters often,
// never one that the door output or the caller's terminal would take as a command.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kGarbageLength = 51;

// The next 51 characters of line noise.
std::string GarbageText();
// From now on the noise follows this seed (tests); without it the noise is seeded from the
// system's random source on first use.
void SeedGarbage(std::uint32_t seed);
// Unseeded: the next noise seeds from the system.
void ResetGarbage();
