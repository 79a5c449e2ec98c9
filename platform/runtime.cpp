#include "platform/runtime.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <exception>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"

TextRec StdInput;
TextRec StdOutput;
int ExitCode = 0;
bool ErrorAddrSet = false;
ErrorLocation ErrorAddr;

namespace {

// How Halt and RunError unwind to RunProgram.
struct ProgramEnd {
  int code;
  bool run_error;
  ErrorLocation where;
};

std::vector<std::function<void()>> g_exit_procs;
std::vector<std::string> g_params;

// The buffer holds 128 bytes whatever buf_size a device sets.
std::uint16_t BufferRoom(const TextRec& f) {
  const auto room = static_cast<std::uint16_t>(f.buffer.size());
  return f.buf_size == 0 || f.buf_size > room ? room : f.buf_size;
}

void CallDevice(TextFunc fn, TextRec& f) {
  if (fn == nullptr) return;
  if (const int error = fn(f); error != 0) RunError(error);
}

// ---- The screen library's device --------------------------------------------------------

int CrtOutput(TextRec& f) {
  for (std::uint16_t i = 0; i < f.buf_pos; ++i) LocalWriteChar(f.buffer[i]);
  f.buf_pos = 0;
  return 0;
}

// A line from the local keyboard, echoed, with backspace; CR LF ends it in the buffer.
int CrtInput(TextRec& f) {
  std::uint16_t n = 0;
  const std::uint16_t room =
      static_cast<std::uint16_t>(std::max(BufferRoom(f), std::uint16_t{2}) - 2);
  for (;;) {
    const std::uint8_t key = LocalReadKey();
    if (key == 0) {
      LocalReadKey();  // extended keys do not edit the line
    } else if (key == 0x0D) {
      break;
    } else if (key == 0x08) {
      if (n > 0) {
        --n;
        LocalWrite("\x08 \x08");
      }
    } else if (key >= 0x20 && n < room) {
      f.buffer[n++] = key;
      LocalWriteChar(key);
    }
  }
  LocalWrite("\r\n");
  f.buffer[n++] = 0x0D;
  f.buffer[n++] = 0x0A;
  f.buf_pos = 0;
  f.buf_end = n;
  return 0;
}

int CrtNothing(TextRec&) { return 0; }

int CrtOpen(TextRec& f) {
  if (f.mode == kFmInput) {
    f.inout_func = CrtInput;
    f.flush_func = nullptr;
  } else {
    f.mode = kFmOutput;
    f.inout_func = CrtOutput;
    f.flush_func = CrtOutput;
  }
  f.close_func = CrtNothing;
  return 0;
}

void InitStandardFiles() {
  AssignCrt(StdInput);
  StdInput.mode = kFmInput;
  CrtOpen(StdInput);
  AssignCrt(StdOutput);
  StdOutput.mode = kFmOutput;
  CrtOpen(StdOutput);
}

const bool g_standard_files_ready = (InitStandardFiles(), true);

void RunExitProcs() {
  while (!g_exit_procs.empty()) {
    auto proc = std::move(g_exit_procs.back());
    g_exit_procs.pop_back();
    try {
      proc();
    } catch (const ProgramEnd& end) {
      ExitCode = end.code;
      ErrorAddrSet = end.run_error;
      ErrorAddr = end.where;
    } catch (...) {
      // an exit procedure that fails otherwise must not stop the others
    }
  }
}

std::string Hex4(std::uint16_t v) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

// An ending signal ends the program as Halt(0) does: the exit procedures run, the terminal
// is restored.
void EndOnSignal(int) { Halt(0); }

}  // namespace

void AssignCrt(TextRec& f) {
  f = TextRec{};
  f.open_func = CrtOpen;
}

int TextReset(TextRec& f) {
  if (f.open_func == nullptr) return kErrFileNotAssigned;
  if (f.mode != kFmClosed) TextClose(f);
  f.mode = kFmInput;
  f.buf_pos = f.buf_end = 0;
  if (const int error = f.open_func(f); error != 0) {
    f.mode = kFmClosed;
    return error;
  }
  return 0;
}

int TextRewrite(TextRec& f) {
  if (f.open_func == nullptr) return kErrFileNotAssigned;
  if (f.mode != kFmClosed) TextClose(f);
  f.mode = kFmOutput;
  f.buf_pos = f.buf_end = 0;
  if (const int error = f.open_func(f); error != 0) {
    f.mode = kFmClosed;
    return error;
  }
  return 0;
}

int TextAppend(TextRec& f) {
  if (f.open_func == nullptr) return kErrFileNotAssigned;
  if (f.mode != kFmClosed) TextClose(f);
  f.mode = kFmInOut;  // asks the open function to open at the end; it leaves kFmOutput
  f.buf_pos = f.buf_end = 0;
  if (const int error = f.open_func(f); error != 0) {
    f.mode = kFmClosed;
    return error;
  }
  f.mode = kFmOutput;
  return 0;
}

int TextClose(TextRec& f) {
  if (f.mode == kFmClosed) return kErrFileNotOpen;
  int error = 0;
  if (f.mode == kFmOutput && f.buf_pos > 0 && f.inout_func != nullptr) error = f.inout_func(f);
  if (f.close_func != nullptr) {
    const int close_error = f.close_func(f);
    if (error == 0) error = close_error;
  }
  f.mode = kFmClosed;
  return error;
}

namespace {

[[gnu::noinline]] void WriteThroughBuffer(TextRec& f, std::string_view bytes) {
  if (f.mode != kFmOutput) RunError(f.mode == kFmClosed ? kErrFileNotOpen : kErrNotOpenForOutput);
  const std::uint16_t capacity = BufferRoom(f);
  while (!bytes.empty()) {
    if (f.buf_pos >= capacity) f.buf_pos = 0;  // a device must take the buffer
    const std::size_t count = std::min<std::size_t>(capacity - f.buf_pos, bytes.size());
    std::memcpy(f.buffer.data() + f.buf_pos, bytes.data(), count);
    f.buf_pos = static_cast<std::uint16_t>(f.buf_pos + count);
    bytes.remove_prefix(count);
    if (f.buf_pos >= capacity) CallDevice(f.inout_func, f);
  }
  CallDevice(f.flush_func, f);
}

}  // namespace

// A character at a time is the common write: when the buffer has room for it beside one more,
// so that it does not fill the buffer, one store and the flush, as the loop would do. A size
// the buffer does not hold as it is (0, or above its room) takes the loop.
[[gnu::hot]] void TextWrite(TextRec& f, std::string_view bytes) {
  if (bytes.size() == 1 && f.mode == kFmOutput && f.buf_pos + 1 < f.buf_size && f.buf_size <= f.buffer.size()) [[likely]] {
    f.buffer[f.buf_pos++] = static_cast<std::uint8_t>(bytes[0]);
    CallDevice(f.flush_func, f);
    return;
  }
  WriteThroughBuffer(f, bytes);
}

void TextWriteLn(TextRec& f, std::string_view bytes) {
  std::string line(bytes);
  line += "\r\n";
  TextWrite(f, line);
}

void TextFlush(TextRec& f) {
  if (f.mode == kFmOutput) CallDevice(f.inout_func, f);
}

[[gnu::hot]] bool RefillTextBuffer(TextRec& f) {
  if (f.mode != kFmInput) RunError(f.mode == kFmClosed ? kErrFileNotOpen : kErrNotOpenForInput);
  f.buf_pos = f.buf_end = 0;
  CallDevice(f.inout_func, f);
  if (f.buf_end > BufferRoom(f)) f.buf_end = BufferRoom(f);
  return f.buf_pos < f.buf_end;
}

[[gnu::hot]] std::string TextReadLn(TextRec& f) {
  std::string line;
  while (!TextEoln(f)) {
    const std::uint8_t ch = f.buffer[f.buf_pos++];
    if (line.size() < 255) line += static_cast<char>(ch);
  }
  // CR, CR LF, or (with lf_ends_line) a lone LF.
  if (!TextEof(f) && f.buffer[f.buf_pos++] == 0x0D) {
    if (!TextEof(f) && f.buffer[f.buf_pos] == 0x0A) ++f.buf_pos;
  }
  return line;
}

void IoCheck(int error) {
  if (error == 0) return;
  TakeFileFailure(error);
  RunError(error);
}

void Halt(int errorlevel) { throw ProgramEnd{errorlevel, false, {}}; }

void RunError(int number) { RunError(number, ErrorLocation{0, static_cast<std::uint16_t>(number)}); }

void RunError(int number, ErrorLocation where) { throw ProgramEnd{number, true, where}; }

void AddExitProc(std::function<void()> proc) { g_exit_procs.push_back(std::move(proc)); }

int ParamCount() { return g_params.empty() ? 0 : static_cast<int>(g_params.size()) - 1; }

std::string ParamStr(int index) {
  if (index == 0) return g_params.empty() || g_params[0].empty() ? ProgramPath() : g_params[0];
  if (index < 0 || index >= static_cast<int>(g_params.size())) return {};
  return g_params[static_cast<std::size_t>(index)];
}

void ResetRunTime(std::vector<std::string> params) {
  SetDefaultSignalAction(EndOnSignal);
  g_exit_procs.clear();
  g_params = std::move(params);
  ExitCode = 0;
  ErrorAddrSet = false;
  ErrorAddr = {};
  InitStandardFiles();
}

int RunProgram(int argc, char** argv, void (*main_flow)()) {
  (void)g_standard_files_ready;
  g_params.clear();
  g_params.emplace_back();  // parameter 0 is the real executable, found when asked
  for (int i = 1; i < argc; ++i) g_params.emplace_back(argv[i]);
  return RunProgramFlow(main_flow);
}

int RunProgramFlow(void (*main_flow)()) {
  SetDefaultSignalAction(EndOnSignal);
  try {
    main_flow();
    ExitCode = 0;
  } catch (const ProgramEnd& end) {
    ExitCode = end.code;
    ErrorAddrSet = end.run_error;
    ErrorAddr = end.where;
  } catch (...) {
    ExitCode = kErrUserBreak;
    ErrorAddrSet = true;
    ErrorAddr = {0, 0};
  }
  RunExitProcs();
  if (ErrorAddrSet) {
    LocalWrite("Runtime error " + std::to_string(ExitCode) + " at " + Hex4(ErrorAddr.segment) +
               ":" + Hex4(ErrorAddr.offset) + ".\r\n");
  }
  ConsoleClose();
  return ExitCode & 0xFF;
}
