/*
 * Keeps one shared table of function pointers and forwards each request through its slot.
 */
#include "doorkit/terminal/console_hooks.h"

namespace {

ConsoleHooks g_hooks;

}  // namespace

// The whole table is replaced by copy: a member left null drops the hook installed before.
void SetConsoleHooks(const ConsoleHooks& hooks) { g_hooks = hooks; }

void ShowConsoleStatusPage(int page) {
  if (g_hooks.status_page != nullptr) g_hooks.status_page(page);
}

void RefreshConsoleStatus() {
  if (g_hooks.status_fields != nullptr) g_hooks.status_fields();
}

void ShowWaitingNodeMessages() {
  if (g_hooks.node_messages != nullptr) g_hooks.node_messages();
}

void ResetConsoleHooks() { g_hooks = ConsoleHooks{}; }
