#include "doorkit/session/exitinfo.h"

#include <algorithm>

#include "doorkit/session/session.h"

void AcceptExitInfo(const std::uint8_t* bytes, std::size_t count) {
  DoorSession& s = Session();
  ExitInfoImage& rec = s.ExitInfoRecord;
  std::copy_n(bytes, std::min(count, ExitInfoImage::kSize), rec.data());
  // A caller with no time left would be thrown out before the door could show anything.
  if (rec.TimeLeft() == 0) rec.SetTimeLeft(1);
  s.AnsiOn = (rec.UserAttr() & kUserAttrAnsi) != 0;
  s.AvatarOn = (rec.UserAttr2() & kUserAttr2Avatar) != 0;
  s.ExitInfoLoaded = true;
}
