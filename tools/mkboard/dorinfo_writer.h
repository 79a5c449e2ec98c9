// DORINFO1.DEF, the door information file of nearly every BBS: twelve lines ended by CR LF,
// from "dorinfo <line> = <text>" statements (lines 1 to 12; lines not given are empty).
#pragma once

#include <string>
#include <utility>
#include <vector>

bool DorInfoBytes(const std::vector<std::pair<std::string, std::string>>& lines, std::string& bytes,
                  std::string& error);
