// The board description that mkboard reads: one statement a line (see demo/board.txt).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct LastCaller {
  std::string name;      // CP437
  std::string location;  // CP437
  std::int32_t count = 0;
  std::string time1;
  std::string time2;
  std::uint16_t speed = 0;
};

struct BoardDescription {
  std::vector<LastCaller> callers;  // oldest first, as LASTCALL.BBS keeps them
  std::string door_dir;             // relative to the board directory ("/" separated)
  std::vector<std::string> door_files;  // relative to the description's directory
  std::vector<std::pair<std::string, std::string>> exitinfo;  // EXITINFO.BBS field, value
  // The BBS's own files; each is written when it has a statement.
  std::vector<std::pair<std::string, std::string>> config;   // CONFIG.RA field, value
  std::vector<std::pair<std::string, std::string>> modem;    // MODEM.RA field, value
  std::vector<std::vector<std::string>> limits;              // LIMITS.RA records' fields
  std::vector<std::vector<std::string>> languages;           // LANGUAGE.RA records' fields
  std::vector<std::pair<std::string, std::string>> ral_files;  // .RAL file, its source
  std::vector<std::vector<std::string>> useron;              // USERON.BBS records' fields
  std::vector<std::pair<std::string, std::string>> dorinfo;  // DORINFO1.DEF line, text
  // The files that the BBS and the other nodes share with the door while it runs.
  std::vector<std::string> pagestat;                         // PAGESTAT.RA's line (at most one)
  std::vector<std::vector<std::string>> node_messages;       // NODE<line>.RA: line | text
  std::vector<std::vector<std::string>> msginfo;             // MSGINFO.BBS's three words
  std::vector<std::string> users;                            // USERS.BBS's record count
};

// Parses the description; on a fault returns false with "line N: what" in error.
bool ParseBoardDescription(const std::string& text, BoardDescription& board, std::string& error);
