// LANGUAGE.RA and the .RAL language files:
//   language <name> | <.RAL path> [| <display files directory>]
//       one 466-byte record of LANGUAGE.RA, record 1 first ("{board}" stands for the board
//       directory in the paths);
//   ral <file> | <source>
//       a .RAL file written into the board from a source beside the description: one text
//       a line, "<number> <text>" (UTF-8, the text as it stands after the one blank),
//       blank lines and lines starting with "#" skipped. Numbers not given are empty texts;
//       the highest number given is the file's number of texts.
#pragma once

#include <string>
#include <vector>

struct BoardLanguage {
  std::string name, ral_path, display_dir;  // UTF-8
};

bool LanguageRaBytes(const std::vector<BoardLanguage>& languages, const std::string& board_dos_dir,
                     std::string& bytes, std::string& error);

// The .RAL file for a source text. The index entry of text n stands for its position p as
// e with e - e div 256 + 1 = p; each text but the last is followed by one 00h byte, which the
// reader leaves out, and the last runs to the end of the file.
bool RalBytes(const std::string& source, std::string& bytes, std::string& error);

// The bytes for texts 1 to N as given.
bool RalBytesOf(const std::vector<std::string>& texts, std::string& bytes, std::string& error);
