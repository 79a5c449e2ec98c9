// The chat capture log: the conversation of a line chat in a text file the sysop names (Ctrl-A
// toggles it). Its prompts and reports reach the sysop's screen only, and the name comes
// from the sysop's keyboard only.
#pragma once

#include <string_view>

// Opens the log when it is closed (asking for its name), closes it when it is open.
// current_line: the unfinished chat line, written as the last line when closing.
void ToggleChatCapture(std::string_view current_line);
// Appends one finished chat line when the log is open.
void CaptureLine(std::string_view line);
// Closes the log if it is open, the unfinished line written last.
void CloseChatCapture(std::string_view current_line);
bool ChatCaptureOpen();

// The log closed and forgotten (a file left open by a test is closed).
void ResetChatCapture();
