// The kernel's clock_gettime where the kernel maps it into every process (the vDSO), called
// without the C library's wrapper in between: a key check per character of output reads the
// coarse clock, and the wrapper cost as much as the read. Until the page is found (before
// this file's static initialisation), or where it has no such function (another kernel, or
// a program run under a tool that hides the page), the C library's clock_gettime.
#pragma once

#include <ctime>

using KernelClockRead = int (*)(clockid_t, timespec*);
extern KernelClockRead ReadKernelClock;  // set at start

// Looks for the page again (it does not move): for tests, which start from every reset.
void ResetKernelClock();
