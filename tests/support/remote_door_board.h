// A board in the test's directory for the real veldran with a remote caller at 2400 bps: the
// door itself, its picture and prompt, CONFIG.RA (logging to TUVO.LOG here), MODEM.RA,
// EXITINFO.BBS, a language file, and LASTCALL.BBS with "Older Caller" and "Newest Caller".
#pragma once

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/temp_dir.h"

class RemoteDoorBoard : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("veldran"));
    MakeFile("VELDRAN.ANS", "\x1b[1;37mDemo picture\r\n");
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n<- press a key ->\r\n");
    config_ = door_files::ConfigRa(DosPathOf(Path("TUVO.LOG")));
    MakeFile("CONFIG.RA", config_);
    MakeFile("MODEM.RA", door_files::ModemRa());
    record_ = door_files::ExitInfo("Remote Caller", 2400, 30);
    MakeFile("EXITINFO.BBS", record_);
    fs::copy_file(std::string(TUVO_SOURCE_DIR) + "/tests/fuzz/corpus/language_file_fuzz/small.ral",
                  Path("ENGLISH.RAL"));
    MakeFile("LASTCALL.BBS", door_files::LastCallFile({"Older Caller", "Newest Caller"}));
  }

  std::string config_;  // CONFIG.RA as written
  std::string record_;  // EXITINFO.BBS as written
};
