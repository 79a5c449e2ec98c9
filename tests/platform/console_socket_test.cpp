// The console socket's place on disk: who may have it, and what it does to what is there.
#include "platform/console_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ConsoleSocketPlaceTest : public TempDirTest {
 protected:
  // A socket bound and listening at path, as a running door leaves it.
  static int ListenAt(const std::string& path) {
    // Zeroed first, so that the copy of at most size - 1 bytes leaves the path terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    // The caller owns the descriptor; closing it ends the listening but leaves the socket file on
    // disk.
    return fd;
  }
  std::string error_;
};

TEST_F(ConsoleSocketPlaceTest, MakesTheSocketPrivateAndRemovesItAtTheEnd) {
  const std::string path = Path("node3.sock");
  ASSERT_TRUE(ConsoleSocketStart(path, error_)) << error_;
  EXPECT_TRUE(ConsoleSocketServing());
  // Read and write for the owner and nothing for group or others, that is mode 0600.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  ConsoleSocketStop();
  // Stopping a second time must do no harm.
  ConsoleSocketStop();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ConsoleSocketPlaceTest, AStaleSocketIsReplacedALiveOneIsNot) {
  const std::string path = Path("node1.sock");
  const int live = ListenAt(path);
  EXPECT_FALSE(ConsoleSocketStart(path, error_));
  EXPECT_NE(error_.find("held by a running door"), std::string::npos) << error_;
  ::close(live);  // the door died: its socket file stays behind
  ASSERT_TRUE(fs::exists(path));
  EXPECT_TRUE(ConsoleSocketStart(path, error_)) << error_;
}

TEST_F(ConsoleSocketPlaceTest, PlacesItCannotUseAreRefusedWithTheReason) {
  // The 120 letters and ".sock" make 125 characters, more than the 108 bytes of sun_path on Linux,
  // whatever directory comes before them.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {Path(std::string(120, 'n') + ".sock"), "too long for a socket path"},
      {Path("plain-file"), "exists and is not a socket"},
      {Path("missing/deeper/node1.sock"), "No such file or directory"},
  };
  // The second case needs a regular file in the socket's place; its one byte shows afterwards that
  // the refusal left it alone.
  std::ofstream(Path("plain-file")) << "x";
  for (const auto& c : cases) {
    EXPECT_FALSE(ConsoleSocketStart(c.path, error_)) << c.path;
    EXPECT_NE(error_.find(c.reason), std::string::npos) << error_;
    EXPECT_FALSE(ConsoleSocketServing());
  }
  EXPECT_EQ(std::ifstream(Path("plain-file")).get(), 'x');  // never removed
}

TEST_F(ConsoleSocketPlaceTest, ADirectoryOthersCanEnterIsNotPrivate) {
  const std::string made = Path("tuvo");
  ASSERT_TRUE(EnsurePrivateDirectory(made, error_)) << error_;
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  // Mode 0755 lets group and others list and enter the directory. The call must now refuse the
  // existing directory, though it accepted the same one at 0700.
  ASSERT_EQ(::chmod(made.c_str(), 0755), 0);
  EXPECT_FALSE(EnsurePrivateDirectory(made, error_));
  EXPECT_NE(error_.find("not a private directory"), std::string::npos) << error_;
}

TEST_F(ConsoleSocketPlaceTest, OnlyTheDoorsOwnUserOrRootMayAttach) {
  // The first number is the user who asks, the second the door's own. Root may attach to a door of
  // user 1000, but user 1000 may not attach to one run by root.
  EXPECT_TRUE(ConsolePeerAllowed(1000, 1000));
  EXPECT_TRUE(ConsolePeerAllowed(0, 1000));
  EXPECT_FALSE(ConsolePeerAllowed(1001, 1000));
  EXPECT_FALSE(ConsolePeerAllowed(1000, 0));
}

}  // namespace
