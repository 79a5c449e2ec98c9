// Any bytes as an external command line (CONFIG.RA's ExternalChatCmd) with any caller name:
// the metacommands replaced, the line split into program and arguments, as DoorRunProgram
// does before it runs anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorkit/console/metacommands.h"
#include "doorkit/session/session.h"
#include "platform/program_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The caller's name comes first, up to the first NUL; the command line is the rest.
  const auto nul = bytes.find('\0');
  const std::string_view name = nul == std::string_view::npos ? std::string_view() : bytes.substr(0, nul);
  const std::string_view command_line = nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);
  ResetDoorSession();
  Session().ExitInfoRecord.SetUserName(name);
  const Text expanded = ExpandMetacommands(command_line);
  const CommandLineParts parts = SplitCommandLine(expanded.view());
  if (parts.program.size() + parts.parameters.size() > expanded.size()) std::abort();
  for (const auto& argument : SplitParameters(parts.parameters))
    if (argument.empty() || argument.find_first_of(" \t") != std::string::npos) std::abort();
  return 0;
}
