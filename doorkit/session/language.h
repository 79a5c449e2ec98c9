// The caller's language texts: every text the kit shows to the caller in the course of its
// own work is a numbered text of the caller's language.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// Text number n of the caller's language; empty for a number without a text. Never fails.
Text DoorLangText(std::uint16_t n);

// Chooses the caller's language and opens its .RAL file (kept open until CloseLanguage).
void SelectLanguage();
void CloseLanguage();
