// Signals become orderly ends. SIGINT, SIGTERM and SIGHUP are noted by a handler that only
// writes to a pipe; the next wait (platform/wait.h) acts on them through the signal action.
// The run time's default action ends the program with Halt(0), so that the exit procedures
// run and the terminal is restored. SIGPIPE is ignored: a closed peer shows as a failed write;
// so is SIGXFSZ: a write beyond the file size limit fails like one on a full disk.
//
// Each program's main installs them first thing, whatever it opens afterwards: an end by
// signal must be orderly also when no terminal and no caller's line is open.
#pragma once

#include <csignal>

void InstallSignalHandlers();
// The descriptor that becomes readable when a signal is pending.
int SignalPipeFd();
// The pending signal (0 when none), cleared by taking it.
int TakePendingSignal();

// What a pending signal does; the door kit replaces it (a hang-up is lost carrier), nullptr
// puts the default back.
using SignalAction = void (*)(int signal_number);
void SetSignalAction(SignalAction action);
// The default action, installed by the run time (platform/runtime.h), which sits above this
// file. With none at all a signal ends the process as the system would.
void SetDefaultSignalAction(SignalAction action);
// Acts on a pending signal, if any.
void DispatchPendingSignal();
// Runs the signal action for a signal already taken.
void ActOnSignal(int signal_number);

// No signal pending and the default action in force. The handlers and their pipe stay: they
// belong to the process.
void ResetSignals();
