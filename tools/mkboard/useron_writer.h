// USERON.BBS, RemoteAccess's who-is-on file: one 214-byte record per caller on line, from
//   useron <name> | <node>
#pragma once

#include <string>
#include <vector>

bool UserOnBytes(const std::vector<std::vector<std::string>>& entries, std::string& bytes,
                 std::string& error);
