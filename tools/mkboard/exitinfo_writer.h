// EXITINFO.BBS as RemoteAccess leaves it for a door: one 2363-byte caller record, written
// from "exitinfo <Field> = <value>" statements by the kit's own field names.
#pragma once

#include <string>
#include <utility>
#include <vector>

using ExitInfoFields = std::vector<std::pair<std::string, std::string>>;  // field, UTF-8 value

// The record's bytes; fields not given are zero. On a fault returns false with the reason.
bool ExitInfoBytes(const ExitInfoFields& fields, std::string& bytes, std::string& error);
