// Every owner of global state back to program start, in dependency order: what a test
// fixture calls before each test so that tests pass in any order. A module that adds
// global state adds its Reset… beside it and one call here.
#pragma once

// The PC: serial driver, music, VGA, speaker, keyboard, screen, run time, waits, clock.
void ResetPlatform();
// The door kit: session, start and end, watch, input, key queues, output state, serial port.
void ResetDoorKit();
// The info program's screens, menu, marquee, equalizer and ANSI state.
void ResetInfoProgram();
// All three, dependents first.
void ResetEverything();
