#include "platform/console.h"

// First form: no terminal yet.
ConsoleTarget ConsoleTargetFromEnv() { return ConsoleTarget::kAuto; }
bool ConsoleOpen(ConsoleTarget) { return false; }
void ConsoleClose() {}
bool ConsoleIsOpen() { return false; }
void PresentScreen() {}
int ConsoleColumns() { return 0; }
int ConsoleRows() { return 0; }
void ConsoleSetBreakChecking(bool) {}
