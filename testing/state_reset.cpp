#include "testing/state_reset.h"

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_capture.h"
#include "doorkit/console/external_program.h"
#include "doorkit/console/status_line.h"
#include "doorkit/console/time_watch.h"
#include "doorkit/session/door_data_dir.h"
#include "doorkit/session/door_start_end.h"
#include "doorkit/session/language.h"
#include "doorkit/session/node_activity.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/local_ansi.h"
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
#include "platform/console_socket.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/music_player.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "platform/wait.h"
#include "testing/key_turns.h"
#include "testing/port_recording.h"
#include "testing/test_clock.h"

void ResetPlatform() {
  ResetSerial();  // first: closing a line still waits for its output
  ResetConsoleSocket();
  ResetMusicPlayer();
  ResetPortRecording();
  ResetVga();
  ResetSpeaker();
  ResetKeyboard();
  ResetLocalScreen();
  ResetBiosVideo();
  ResetRunTime();
  ResetFileFailure();
  ResetDosFiles();  // after the run time: its file records may still name them
  ResetWaits();
  ResetKeyTurns();
  UseRealClock();
}

void ResetDoorKit() {
  CloseLanguage();  // before the session forgets the open file
  ResetDoorStartEnd();
  ResetNodeActivity();
  ResetChatCapture();
  ResetChat();
  ResetStatusLine();
  SetProgramRunner(nullptr);
  ResetTimeWatch();
  ResetDoorInput();
  ResetSendWatch();
  ResetKeyQueues();
  ResetAbortKeys();
  ResetBacktickCodes();
  ResetRaControlCodes();
  ResetAvatarFilter();
  ResetLocalAnsi();
  ResetRemoteTerminal();
  ResetVideoSetup();
  ResetFossil();
  ResetDoorDataDir();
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
  ResetDoorKit();
  ResetPlatform();
}
