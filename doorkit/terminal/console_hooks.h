// What the caller's side of the kit asks of the sysop's side, which sits above it: a status
// page for F1-F10 and after each minute, the status line's fields kept up to date, the node
// messages after a clear screen. The sysop's side installs its own (InstallConsoleHooks, at
// the door's start); a hook not installed does nothing.
#pragma once

struct ConsoleHooks {
  void (*status_page)(int page) = nullptr;
  void (*status_fields)() = nullptr;
  void (*node_messages)() = nullptr;
};
void SetConsoleHooks(const ConsoleHooks& hooks);

void ShowConsoleStatusPage(int page);
void RefreshConsoleStatus();
// Messages other nodes left for this one.
void ShowWaitingNodeMessages();

// No hooks, as at program start.
void ResetConsoleHooks();
