// CONFIG.RA and MODEM.RA as RemoteAccess keeps them, from "config <Field> = <value>" and
// "modem <Field> = <value>" statements by the kit's own field names. The kit reads the first
// 6331 bytes of CONFIG.RA and the first 1159 of MODEM.RA; that is what is written.
#pragma once

#include <string>
#include <utility>
#include <vector>

using BoardFields = std::vector<std::pair<std::string, std::string>>;  // field, UTF-8 value

// The files' bytes; fields not given are zero. "{board}" in a value stands for the board
// directory. On a fault returns false with the reason.
bool ConfigRaBytes(const BoardFields& fields, const std::string& board_dos_dir, std::string& bytes,
                   std::string& error);
bool ModemRaBytes(const BoardFields& fields, std::string& bytes, std::string& error);
