// One 466-byte record of RemoteAccess's LANGUAGE.RA: a language and its files. Only the
// fields the kit uses have accessors.
#pragma once

#include <string_view>

#include "doorkit/session/byte_image.h"
#include "platform/bounded_text.h"

class LanguageRecordImage : public ByteImage<466> {
 public:
  Text Name() const { return Str(0, 20); }
  void SetName(std::string_view v) { SetStr(0, 20, v); }
  // The .RAL file, as stored (a relative path is relative to the current directory).
  Text RalPath() const { return Str(22, 60); }
  void SetRalPath(std::string_view v) { SetStr(22, 60, v); }
  // The directory of the language's display files, read by its length byte alone.
  Text DisplayDir() const { return Str(144, 255); }
  void SetDisplayDir(std::string_view v) { SetStr(144, 255, v); }
};
