// LIMITS.RA: one 80-byte record per security level, from "limit" statements:
//   limit <level> | <minutes per day> [| <value for every speed>]
//   limit <level> | <minutes per day> | <300> | <1200> | <2400> | <4800> | <7200> | <9600> |
//         <12000> | <14400> | <16800> | <19200> | <other speeds> | <local>
#pragma once

#include <string>
#include <vector>

// The file's bytes, records in the order given. On a fault returns false with the reason.
bool LimitsRaBytes(const std::vector<std::vector<std::string>>& limits, std::string& bytes,
                   std::string& error);
