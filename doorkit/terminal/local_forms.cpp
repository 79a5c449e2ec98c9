// The plain writes through the standard output: the door's text device once the session
// runs, the local screen before.
#include "doorkit/door.h"

#include "platform/runtime.h"

void DoorWrite(std::string_view text) { TextWrite(StdOutput, text); }
void DoorWriteLn(std::string_view text) { TextWriteLn(StdOutput, text); }
