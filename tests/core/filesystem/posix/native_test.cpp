#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/filesystem/lockedpath.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

TEST(NativeFilesystemTest, FallsBackToTheUsersOwnFolders) {
  const std::filesystem::path sandbox = Filesystem::getTempDirectory().native();
  const Path home(sandbox.native());
  EXPECT_EQ(Filesystem::getAppDataDirectory(false), home / "data/com.orvik.velmora");

  test::setEnvironmentVariable("XDG_DATA_HOME", "");
  EXPECT_EQ(Filesystem::getAppDataDirectory(false), home / ".local/share/com.orvik.velmora");
  test::setEnvironmentVariable("TMPDIR", "");
  EXPECT_EQ(Filesystem::getTempDirectory(), home / "cache");
  test::setEnvironmentVariable("XDG_CACHE_HOME", "");
  EXPECT_EQ(Filesystem::getTempDirectory(), home / ".cache");

  test::redirectUserFolders(sandbox);
}

TEST(NativeFilesystemTest, CreatesFoldersForTheUserAlone) {
  const test::TempDir root;
  const mode_t mask = umask(0);
  Filesystem::makeDirectories(root.enginePath() / "a" / "b");
  umask(mask);
  for (const char* folder : {"a", "a/b"}) {
    EXPECT_EQ(status(root.path() / folder).permissions(), std::filesystem::perms::owner_all);
  }
}

TEST(NativeFilesystemTest, AForkedChildDoesNotKeepALockThatWeRelease) {
  const test::TempDir folder;
  LockedPath lock(folder.enginePath());
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  while (child == 0) pause();

  lock = LockedPath();
  EXPECT_TRUE(LockedPath(folder.enginePath()).isLocked());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace velmora
