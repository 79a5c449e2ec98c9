/*
 * Turns the parsed callers into the bytes of LASTCALL.BBS, one record each in the order given, so
 * no callers give an empty file.
 */
#include "lastcall_writer.h"

#include <cstdint>

#include "doorkit/session/lastcall_image.h"

std::string LastCallBytes(const std::vector<LastCaller>& callers) {
  std::string bytes;
  for (const auto& c : callers) {
    LastCallImage record;
    record.SetListed(c.name);
    record.SetLocation(c.location);
    record.SetSpeed(c.speed);
    record.SetCalls(c.count);
    record.SetLogonTime(c.time1);
    record.SetLogoffTime(c.time2);
    bytes += record.Bytes();
  }
  return bytes;
}
