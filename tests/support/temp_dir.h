// A fresh temporary directory for one test, made the current directory, with the
// TUVO_DRIVE_x variables cleared; everything is put back and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/clean_state_test.h"

// Derived fixtures that override SetUp must call this one first, because Path and the file helpers
// need dir_.
class TempDirTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tuvo_test.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in tmpl itself.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // Symbolic links are resolved, so dir_ matches the path the system reports as the current
    // directory.
    dir_ = std::filesystem::canonical(tmpl).string();
    std::filesystem::current_path(dir_);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const std::string name = DriveVariable(letter);
      const char* value = std::getenv(name.c_str());
      // Index 0 is A and 25 is Z, the order TearDown relies on. nullopt means unset, which differs
      // from set but empty.
      saved_drives_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name.c_str());
    }
  }

  void TearDown() override {
    // Leaves the directory before it is removed.
    std::filesystem::current_path(old_cwd_);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const auto& value = saved_drives_[static_cast<std::size_t>(letter - 'A')];
      if (value) {
        ::setenv(DriveVariable(letter).c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(DriveVariable(letter).c_str());
      }
    }
    // Read-only files and directories must not stop the clean-up.
    std::error_code ec;
    // A directory is visited before its contents, so its mode is opened up before the iterator
    // descends into it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_, ec))
      ::chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
    // The error_code form reports a failure in ec instead of throwing, so the base TearDown still
    // runs.
    std::filesystem::remove_all(dir_, ec);
    CleanStateTest::TearDown();
  }

  static std::string DriveVariable(char letter) { return std::string("TUVO_DRIVE_") + letter; }
  // Needs no undoing by the test for letters A to Z: TearDown restores those variables.
  static void SetDrive(char letter, const std::string& dir) {
    ::setenv(DriveVariable(letter).c_str(), dir.c_str(), 1);
  }

  // Paths below the temporary directory.
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

  // Creates missing parents too; an existing directory is fine.
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  // Replaces an existing file. The parent directory must exist, so call MakeDir first for nested
  // paths. Binary mode keeps line ends exactly as given.
  void MakeFile(const std::string& relative, const std::string& bytes = {}) const {
    std::ofstream out(Path(relative), std::ios::binary);
    out << bytes;
  }
  // A file that cannot be opened reads as empty; use FileExists to tell a missing file from an
  // empty one.
  std::string FileBytes(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool FileExists(const std::string& relative) const {
    // Does not follow links, so a dangling symbolic link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(Path(relative)));
  }

  // Permission checks mean nothing to root.
  static bool PermissionsApply() { return ::geteuid() != 0; }

  // Absolute and without a trailing slash; Path adds the separator.
  std::string dir_;

 private:
  std::filesystem::path old_cwd_;
  std::vector<std::optional<std::string>> saved_drives_;
};
