// The kit's default TimeLeftHook and InactivityHook: warnings and farewells to the caller.
#pragma once

#include <cstdint>

// Warns at 3, 2 and 1 minutes left; at 0 says goodbye and waits until it is sent.
void DefaultTimeLeftHook(std::uint16_t time_left);
// Warns at 3 idle minutes; at 4 says goodbye and answers true (disconnect).
bool DefaultInactivityHook(std::uint16_t idle_minutes);

void InstallDefaultHooks();

// The sysop's side answers the caller's side: the status pages and fields, node messages
// (doorkit/terminal/console_hooks.h).
void InstallConsoleHooks();
