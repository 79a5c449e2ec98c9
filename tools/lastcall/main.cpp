// tuvo-lastcall: keeps a RemoteAccess LASTCALL.BBS on a board that has none, so that doors
// showing the last callers have the board's real callers. The board runs it from its logon
// event (and its logoff event, when it has one) with the caller's drop file:
//
//   tuvo-lastcall logon|logoff [--dir DIR] [--keep N] [--node N] [--calls N] [DROPFILE]
//   tuvo-lastcall logon|logoff [...] --name NAME [--handle NAME] [--location PLACE] [--speed N]
//
// DROPFILE is a DOOR32.SYS, DOOR.SYS, DORINFO?.DEF or EXITINFO.BBS (told apart by name);
// without one and without --name the first of these in the current directory is taken. The file is
// LASTCALL.BBS in DIR, else in the directory the environment variable RA names.
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "doorkit/session/lastcall_update.h"
#include "doorkit/text/text_helpers.h"
#include "locked_file.h"
#include "platform/dos.h"
#include "platform/info_options.h"
#include "temp_file.h"

namespace {

constexpr std::size_t kDefaultKeep = 100;
constexpr int kLockWaitMs = 3000;
// A longer file is cut here without an error, so the CallerFrom functions get at most 65536 bytes.
constexpr std::size_t kMostDropFileBytes = 64 * 1024;

struct Options {
  LastCallEvent event = LastCallEvent::kLogon;
  std::string dir;
  std::size_t keep = kDefaultKeep;
  // Node, calls and speed are optional so that main can tell an option left out from one given as
  // 0: --calls 0 replaces the drop file's count, no --calls keeps it.
  std::optional<long> node;
  std::optional<long> calls;
  std::optional<long> speed;
  std::string drop_file;
  // Being set, not being non-empty, is what makes CallerOf use the command line instead of a drop
  // file.
  std::optional<std::string> name;
  std::string handle;
  std::string location;
};

// The default of 100 is spelled out in this text, so it has to change together with kDefaultKeep.
constexpr std::string_view kHelp =
    "Usage: tuvo-lastcall logon|logoff [--dir DIR] [--keep N] [--node N] [--calls N] [DROPFILE]\n"
    "       tuvo-lastcall logon|logoff [...] --name NAME [--handle NAME] [--location PLACE] [--speed N]\n"
    "Keeps a RemoteAccess LASTCALL.BBS on a board that keeps none, run from the board's logon\n"
    "event (logon: a record is added) and logoff event (logoff: the caller's open record gets\n"
    "its end time). The caller comes from DROPFILE (DOOR32.SYS, DOOR.SYS, DORINFO?.DEF or\n"
    "EXITINFO.BBS; without one, the first of these in the current directory) or from --name\n"
    "and the rest.\n"
    "\n"
    "  --dir DIR      where LASTCALL.BBS is (default: the directory $RA names)\n"
    "  --keep N       records kept, older ones dropped (default 100)\n"
    "  --node N       the node the caller is on\n"
    "  --calls N      the caller's number of calls\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "The file is written to a temporary file beside it and renamed over it under the board's\n"
    "file lock. Control bytes in names and places are stored as ^ and a letter (^K, ^[),\n"
    "so that no door acts on them. Exit status: 0 when written, 1 when the file is locked,\n"
    "not whole records, or cannot be written, 2 for bad arguments.\n";

int Usage() {
  std::cerr << "usage: tuvo-lastcall logon|logoff [--dir DIR] [--keep N] [--node N] [--calls N] [DROPFILE]\n"
               "       tuvo-lastcall logon|logoff [...] --name NAME [--handle NAME] [--location PLACE] [--speed N]\n"
               "DROPFILE: DOOR32.SYS, DOOR.SYS, DORINFO?.DEF or EXITINFO.BBS; LASTCALL.BBS is in DIR, else in $RA\n";
  return 2;
}

// The whole text has to be a decimal number within [low, high]. from_chars skips no blanks and
// takes no plus sign, and it stops at the first other character: "12x" leaves end before the x and
// is refused, as is a number too big for long.
std::optional<long> NumberOf(std::string_view text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Changes ASCII letters only, whatever the locale; bytes above 127 stay as they are.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// Cuts at the last separator of either kind, as the path may be a DOS or a host one:
// C:\BBS\DOOR.SYS gives DOOR.SYS.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The event has to come first; the rest may stand in any order, and a repeated option takes its
// last value. On false main prints the usage and ends with status 2.
bool ParseOptions(int argc, char** argv, Options& o) {
  if (argc < 2) return false;
  const std::string event = argv[1];
  if (event == "logon") {
    o.event = LastCallEvent::kLogon;
  } else if (event == "logoff") {
    o.event = LastCallEvent::kLogoff;
  } else {
    return false;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    // Steps i past the value, so it may be called only once for an option. A missing value gives
    // nullopt, just as a bad one does.
    const auto number = [&](long low, long high) { return has_value ? NumberOf(argv[++i], low, high) : std::nullopt; };
    if (arg == "--dir" && has_value) {
      o.dir = argv[++i];
    } else if (arg == "--keep") {
      const auto keep = number(1, 100000);
      if (!keep) return false;
      o.keep = static_cast<std::size_t>(*keep);
    } else if (arg == "--node") {
      // The limits of the numbers here match the field types main casts them to (255 for 8 bits,
      // 0x7FFFFFFF for signed 32, 0xFFFF for 16), so those casts lose nothing.
      if (!(o.node = number(1, 255))) return false;
    } else if (arg == "--calls") {
      if (!(o.calls = number(0, 0x7FFFFFFF))) return false;
    } else if (arg == "--speed") {
      if (!(o.speed = number(0, 0xFFFF))) return false;
    } else if (arg == "--name" && has_value) {
      o.name = argv[++i];
    } else if (arg == "--handle" && has_value) {
      o.handle = argv[++i];
    } else if (arg == "--location" && has_value) {
      o.location = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && o.drop_file.empty()) {
      // Only one drop file is taken: a second one fails the empty test above and ends in the
      // refusal below. So does --dir or --name without a value, as it starts with a dash.
      o.drop_file = arg;
    } else {
      return false;
    }
  }
  return !(o.name && !o.drop_file.empty());
}

bool ReadDropFile(const std::string& path, std::string& bytes) {
  std::ifstream in(HostPath(path), std::ios::binary);
  if (!in) return false;
  bytes.resize(kMostDropFileBytes);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // Reading a file shorter than the buffer sets the end and fail bits but not the bad bit, so a
  // short read counts as success and gcount gives the true length.
  return !in.bad();
}

// The first drop file found in the current directory.
std::string FindDropFile() {
  // The order decides when several are present: DOOR32.SYS wins over the others. Of the DORINFO
  // files only number 1 is looked for; another node's file has to be named on the command line.
  for (const char* name : {"DOOR32.SYS", "DOOR.SYS", "DORINFO1.DEF", "EXITINFO.BBS"}) {
    SearchRec rec;
    if (FindFirst(name, kAttrAnyFile & ~kAttrDirectory, rec) == kDosOk) return name;
  }
  return {};
}

// The node of a DORINFO file: DORNODE, else the digit of "DORINFOn.DEF".
std::uint8_t DorInfoNode(const std::string& path) {
  // A DORNODE that is empty or not a number from 1 to 255 is passed over, and the file name
  // decides.
  if (const auto node = NumberOf(GetEnv("DORNODE"), 1, 255)) return static_cast<std::uint8_t>(*node);
  const std::string name = Upper(BaseName(path));
  // DORINFO1.DEF has 12 characters with the digit at index 7, so DORINFO3.DEF gives node 3. A
  // longer name such as DORINFO12.DEF, or a letter in that place, gives node 1.
  if (name.size() == 12 && name[7] >= '1' && name[7] <= '9') return static_cast<std::uint8_t>(name[7] - '0');
  return 1;
}

// Returns either an entry or the reason there is none, which main prints. The command line's name
// is looked at first, so with --name no file is opened.
LastCallCaller CallerOf(const Options& o) {
  if (o.name) {
    LastCallEntry entry;
    entry.name = *o.name;
    entry.listed = o.handle.empty() ? *o.name : o.handle;
    entry.location = o.location;
    entry.speed = static_cast<std::uint16_t>(o.speed.value_or(0));
    return {entry, {}};
  }
  const std::string path = o.drop_file.empty() ? FindDropFile() : o.drop_file;
  if (path.empty()) return {std::nullopt, "no DOOR32.SYS, DOOR.SYS, DORINFO1.DEF or EXITINFO.BBS here, and no --name"};
  std::string bytes;
  if (!ReadDropFile(path, bytes)) return {std::nullopt, "cannot read " + path};
  // The name alone picks the parser, in upper or lower case; the contents are not looked at, so a
  // renamed drop file is refused.
  const std::string name = Upper(BaseName(path));
  if (name == "DOOR32.SYS") return CallerFromDoor32(bytes);
  if (name == "DOOR.SYS") return CallerFromDoorSys(bytes);
  if (name == "EXITINFO.BBS") return CallerFromExitInfo(bytes);
  if (name.starts_with("DORINFO") && name.ends_with(".DEF")) {
    LastCallCaller caller = CallerFromDorInfo(bytes);
    // The node comes from the environment or the file name, not from the bytes just parsed; a
    // --node option still replaces it in main.
    if (caller.entry) caller.entry->node = DorInfoNode(path);
    return caller;
  }
  return {std::nullopt, path + " is not a DOOR32.SYS, DOOR.SYS, DORINFO?.DEF or EXITINFO.BBS"};
}

}  // namespace

int main(int argc, char** argv) {
  // Has to run before ParseOptions, which would refuse --help because it is neither logon nor
  // logoff.
  if (AnswerInfoOption(argc, argv, "tuvo-lastcall", kHelp)) return 0;
  RemoveTempFileOnSignals();
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  LastCallCaller caller = CallerOf(options);
  if (!caller.entry) {
    std::cerr << "tuvo-lastcall: " << caller.error << "\n";
    return 1;
  }
  LastCallEntry entry = *caller.entry;
  // Options given on the command line win over what the drop file said.
  if (options.node) entry.node = static_cast<std::uint8_t>(*options.node);
  if (options.calls) entry.calls = static_cast<std::int32_t>(*options.calls);
  if (options.speed) entry.speed = static_cast<std::uint16_t>(*options.speed);

  const std::string dir = options.dir.empty() ? GetEnv("RA") : options.dir;
  if (dir.empty()) {
    std::cerr << "tuvo-lastcall: neither --dir nor RA names the directory of LASTCALL.BBS\n";
    return 1;
  }
  const std::string path = HostPath(dir + "\\lastcall.bbs");
  // Taken before the wait for the lock, so the record gets the time of the event and not the time
  // the lock came free.
  const std::string time_of_day = NowText(false, false).str();
  std::string error;
  // The new contents are worked out inside the callback from the bytes it is handed, not from an
  // earlier read, so that records added by another node meanwhile are not lost. It returns nullopt
  // with the reason in why when there is nothing to write.
  const bool changed = ChangeLockedFile(
      path,
      [&](std::string_view old_bytes, std::string& why) -> std::optional<std::string> {
        LastCallUpdate update = UpdateLastCalls(old_bytes, entry, options.event, time_of_day, options.keep);
        if (!update.bytes) why = update.error;
        return update.bytes;
      },
      kLockWaitMs, error);
  if (!changed) {
    std::cerr << "tuvo-lastcall: " << error << "\n";
    return 1;
  }
  return 0;
}
