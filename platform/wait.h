// Waiting without burning the processor. Where the PC original polled (or gave up a time
// slice to a multitasker), the Linux layer blocks in poll() on the descriptors that can bring
// input (the sysop's terminal, the caller's line, the signal pipe) until one has input or
// the timeout passes. Before it blocks, the presenter draws the screen.
//
// With a time source installed in place of the system clock (platform/clock.h) nothing
// blocks: the source's time moves on by the timeout instead. The present
// hook still runs first, so a test sees the screen as it stands at every wait.
#pragma once

#include <cstdint>
#include <poll.h>

// Blocks until a watched descriptor is readable, a signal arrives, or timeout_ms passes
// (timeout_ms 0 only checks). Pending signals are then acted on (see platform/signals.h).
void WaitForInput(int timeout_ms);

// Sleeps delay_ms, waking early only for a signal (which is acted on).
void SleepMs(int delay_ms);
// The screen library's Delay: delay_ms milliseconds asleep.
void Delay(unsigned delay_ms);

// How many waits the program has made so far: a reader that looks at its input at most
// once a millisecond looks again whenever this has moved (a wait may have ended for it).
// Inline, as every key check reads it; only the waits count it on.
extern std::uint64_t WaitCount;
inline std::uint64_t WaitsMade() { return WaitCount; }

// Whether the last wait watched fd, found nothing to read on it when it ended, and ended in
// this millisecond of the coarse steady clock. A reader that looks after every wait and at
// most once a millisecond may take that poll as its look: what came since then ends the
// next wait at once.
bool QuietAtLastWait(int fd);

// Descriptors whose input ends a wait. Up to a handful; the same fd twice counts once.
void WatchDescriptor(int fd);
void UnwatchDescriptor(int fd);

// Called before every wait that may block: the presenter draws changed cells here.
using PresentHook = void (*)();
void SetPresentHook(PresentHook hook);
void PresentBeforeWait();

// The presenter's own descriptors, watched in every wait without ending it: the terminal
// for room while a frame is still on its way, the window-size pipe. When one is ready the
// present hook runs again and the wait goes on. The hook fills at most `room` entries.
using PresentWatchHook = int (*)(pollfd* fds, int room);
void SetPresentWatchHook(PresentWatchHook hook);

// A descriptor that tells of changes to files, watched in every wait without ending it.
// After each poll the hook hears whether it was ready (it reads what came) or quiet.
using ChangeWatchHook = void (*)(bool ready);
void SetChangeWatch(int fd, ChangeWatchHook hook);

// Called before every wait, before the presenter: the serial driver hands what its transmit
// buffer holds to the line here, so nothing sits in it while the program waits.
using SerialWaitHook = void (*)();
void SetSerialWaitHook(SerialWaitHook hook);

// No descriptors watched, no hooks: as at program start.
void ResetWaits();
