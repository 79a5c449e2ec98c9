#include "doorkit/terminal/output_path.h"

#include <string>

#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/centring.h"
#include "doorkit/terminal/code_expansion.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/local_ansi.h"

void OutputPiece(std::string_view piece) {
  // After an abort nothing of the output may show, the centring move included.
  if (StartsWithCentreCode(piece) && !AbortRecorded()) CentreLine(piece);
  std::string expanded;
  for (char c : piece) {
    if (SuppressOutputByte()) continue;
    expanded.clear();
    for (char s : FilterAvatar(static_cast<std::uint8_t>(c)))
      expanded += ExpandCode(static_cast<std::uint8_t>(s));
    SendRemote(expanded);
    for (char t : expanded) LocalAnsiWrite(static_cast<std::uint8_t>(t));
  }
}
