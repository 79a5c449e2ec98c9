/*
 * Runs the reset of each module that keeps global state, grouped into info program, door kit and
 * platform. ResetEverything goes from the top layer down, so upper modules are cleared while what
 * they stand on still works. The order inside a group matters too, wherever one reset still uses
 * what a later one clears. CleanStateTest runs it all both before and after a test, so each reset
 * must also cope with state that is already clean.
 */
#include "testing/state_reset.h"

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_capture.h"
#include "doorkit/console/external_program.h"
#include "doorkit/console/garbage.h"
#include "doorkit/console/node_messages.h"
#include "doorkit/console/status_line.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/door_start_end.h"
#include "doorkit/session/door_data_dir.h"
#include "doorkit/session/language.h"
#include "doorkit/session/node_activity.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/caller_screen.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/console_hooks.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/open_codes.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/send_watch.h"
#include "doorkit/terminal/video_setup.h"
#include "info/ansi_interpreter.h"
#include "info/equalizer.h"
#include "info/intro.h"
#include "info/main_menu.h"
#include "info/marquee.h"
#include "info/screen_effects.h"
#include "platform/bios_video.h"
#include "platform/child_wait.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_socket.h"
#include "platform/change_watch.h"
#include "platform/dos.h"
#include "platform/kernel_clock.h"
#include "platform/keyboard.h"
#include "platform/music/music_drive.h"
#include "platform/music_player.h"
#include "platform/resize_signal.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/serial/serial_line.h"
#include "platform/signals.h"
#include "platform/speaker.h"
#include "platform/standard_error.h"
#include "platform/vga.h"
#include "platform/wait.h"
#include "testing/key_turns.h"
#include "testing/port_recording.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"

void ResetPlatform() {
  ResetSerial();  // first: closing a line still waits for its output
  // This only empties the loopback's record. Taking it out as the driver is left to ResetSerial
  // above, so closing the line still finds the loopback's settings in place.
  ResetSerialLoopback();
  ResetLineFailure();
  ResetSerialListeningPort();
  ResetStdioFds();
  ResetConsoleSocket();
  ResetMusicPlayer();
  ResetMusicDrive();
  // The recorder's log is not part of the VGA's state, so ResetVga alone would leave old accesses
  // in it.
  ResetPortRecording();
  ResetVga();
  ResetSpeaker();
  ResetConsole();  // before the keyboard and the screen it draws
  ResetKeyboard();
  ResetLocalScreen();
  ResetBiosVideo();
  ResetSignals();
  ResetChildWait();
  ResetResizeSignal();
  ResetRunTime();
  ResetFileMode();
  ResetFileFailure();
  ResetStandardError();  // after the console, which writes what was held
  ResetDosFiles();  // after the run time: its file records may still name them
  ResetChangeWatch();
  // Clears the watched descriptors and all wait hooks together. It comes late because an earlier
  // reset may still wait, as closing a serial line does.
  ResetWaits();
  // This puts back the clock that the turns ran on, so it must come before the clocks themselves
  // are reset.
  ResetKeyTurns();
  ResetTestClock();
  ResetClock();
  ResetKernelClock();
}

void ResetDoorKit() {
  CloseLanguage();  // before the session forgets the open file
  ResetDoorStartEnd();
  ResetNodeActivity();
  ResetChatCapture();
  ResetChat();
  ResetStatusLine();
  ResetProgramRunner();
  ResetNodeMessages();
  ResetGarbage();
  ResetTimeWatch();
  ResetDoorInput();
  ResetSendWatch();
  ResetKeyQueues();
  ResetAbortKeys();
  ResetBacktickCodes();
  ResetRaControlCodes();
  ResetCallerScreen();
  ResetAvatarFilter();
  ResetOpenCodes();
  ResetLocalAnsi();
  ResetRemoteTerminal();
  ResetVideoSetup();
  ResetConsoleHooks();
  ResetFossil();
  ResetDoorDataDir();
  // The session goes last, so the resets above run before its state is cleared.
  ResetDoorSession();
}

void ResetInfoProgram() {
  ResetIntro();
  ResetMainMenu();
  ResetMarquee();
  ResetEqualizer();
  ResetScreenEffects();
  AnsiReset();
}

void ResetEverything() {
  ResetInfoProgram();
  // After ResetPlatform this would be too late: the kit may still hold an open language file.
  ResetDoorKit();
  ResetPlatform();
}
