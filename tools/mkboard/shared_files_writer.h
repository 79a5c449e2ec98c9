// The small files that the BBS and the other nodes share with a running door:
//   pagestat <text>                 PAGESTAT.RA, the sysop's paging setting (1, 2 or 3; any
//                                   text is written as it stands, so odd settings can be tried)
//   node-message <line> | <text>    one line of NODE<line>.RA; "{^A}" to "{^Z}" in the text
//                                   stand for the control bytes 01h to 1Ah (^A waits for Enter)
//   msginfo <word 0> | <word 2> | <word 4>   MSGINFO.BBS: lowest, highest and total message
//   users <count>                   USERS.BBS with that many empty 1016-byte records
#pragma once

#include <map>
#include <string>
#include <vector>

bool PageStatBytes(const std::string& text, std::string& bytes, std::string& error);
// File name → contents, one file per line number, lines in the order given.
bool NodeMessageFiles(const std::vector<std::vector<std::string>>& messages,
                      std::map<std::string, std::string>& files, std::string& error);
bool MsgInfoBytes(const std::vector<std::string>& words, std::string& bytes, std::string& error);
bool UsersBytes(const std::string& count, std::string& bytes, std::string& error);
