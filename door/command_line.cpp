/*
 * Tests one argument against fixed spellings and keeps no state.
 */
#include "door/command_line.h"

#include "doorkit/door.h"
#include "platform/bounded_text.h"

bool IsHelpParameter(std::string_view first) { return first == "/?" || first == "?"; }

bool IsNoLocalParameter(std::string_view first) {
  BoundedText<10> upper;
  // Ten characters exceed NOLOCAL's seven, so a longer word cut here still fails to match.
  for (const char ch : first.substr(0, 10))
    upper.push_back(UpCase437(static_cast<std::uint8_t>(ch)));
  return upper.view() == "NOLOCAL";
}
