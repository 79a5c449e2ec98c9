// The EMSI chat frames that switch the caller's terminal's own chat screen on and off.
#pragma once

inline constexpr const char* kEmsiChatStart = "**EMSI_CHTF5D4\r";
inline constexpr const char* kEmsiChatEnd = "**EMSI_TCH3C60\r";
inline constexpr const char* kEmsiAck = "**EMSI_ACKA490\r";
inline constexpr const char* kEmsiNak = "**EMSI_NAKEEC3\r";

// Ten seconds of BIOS ticks for an answer to each of at most three sends.
inline constexpr unsigned kEmsiAnswerTicks = 182;
inline constexpr int kEmsiTries = 3;

// Sends the start (true) or end frame until the caller acknowledges it; true when it did.
bool EmsiChatHandshake(bool start);
