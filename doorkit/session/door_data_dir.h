// The directory that holds a door's own files (its picture, its prompt, the default log
// TUVO.LOG): the program's own directory, unless the sysop names another, so that one
// installed copy of a door (/usr/bin/veldran) serves many boards. Named by the option
// --data-dir=DIR (or --data-dir DIR) on the door's command line, else by the environment
// variable TUVO_DATA_DIR.
#pragma once

#include <string>
#include <string_view>

// Takes "--data-dir=DIR" and "--data-dir DIR" out of the parameters (what stays is the
// door's own command line) and keeps DIR.
void TakeDataDirOption(int& argc, char** argv);

// The named directory as a DOS text ending in "\", relative ones from the current
// directory; empty when the sysop named none.
std::string DoorDataDir();
// The directory the log goes to while the board names no log of its own, ending in "\".
std::string DefaultLogDir();

void ResetDoorDataDir();
