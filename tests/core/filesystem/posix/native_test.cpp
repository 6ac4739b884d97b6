/*
 * Checks the file system code against POSIX rules: environment variables that choose the user's
 * folders, permissions of new folders, and descriptors across process creation. These tests change
 * state of the whole process, such as variables and the umask, and therefore put it back before
 * they end. Two of them start a real child process to see what it inherits.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "core/filesystem/lockedpath.h"
#include "core/filesystem/randomaccessfile.h"
#include "core/filesystem/textfile.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

TEST(NativeFilesystemTest, FallsBackToTheUsersOwnFolders) {
  const std::filesystem::path sandbox = Filesystem::getTempDirectory().native();
  const Path home(sandbox.native());
  EXPECT_EQ(Filesystem::getAppDataDirectory(false), home / "data/com.orvik.velmora");

  // An empty or a relative value counts as unset, so the lookup falls through to the folder below
  // home.
  for (const char* ignored : {"", "data"}) {
    test::setEnvironmentVariable("XDG_DATA_HOME", ignored);
    EXPECT_EQ(Filesystem::getAppDataDirectory(false), home / ".local/share/com.orvik.velmora");
  }
  // With TMPDIR empty the cache folder is next, and once that variable is unusable too, .cache
  // below home.
  test::setEnvironmentVariable("TMPDIR", "");
  EXPECT_EQ(Filesystem::getTempDirectory(), home / "cache");
  for (const char* ignored : {"", "cache"}) {
    test::setEnvironmentVariable("XDG_CACHE_HOME", ignored);
    EXPECT_EQ(Filesystem::getTempDirectory(), home / ".cache");
  }

  test::redirectUserFolders(sandbox);
}

TEST(NativeFilesystemTest, CreatesFoldersForTheUserAlone) {
  const test::TempDir root;
  // A umask of zero masks nothing, so the owner-only permissions can come only from
  // makeDirectories.
  const mode_t mask = umask(0);
  Filesystem::makeDirectories(root.enginePath() / "a" / "b");
  umask(mask);
  for (const char* folder : {"a", "a/b"}) {
    EXPECT_EQ(status(root.path() / folder).permissions(), std::filesystem::perms::owner_all);
  }
}

TEST(NativeFilesystemTest, AProgramThatTheHostStartsInheritsNothingThatWeHoldOpen) {
  const test::TempDir root;
  const Path folder = root.enginePath();
  std::error_code error;
  const LockedPath lock(folder);
  const RandomAccessFile store(folder / "store", RandomAccessFile::Mode::CreateEmpty, error);
  const TextFile log(folder / "log");
  ASSERT_TRUE(lock.isLocked() && !error && log.isOpen());

  // The listing lies in another folder because ls also shows its own redirected output, whose path
  // would otherwise contain the name searched for.
  const test::TempDir elsewhere;
  const std::filesystem::path listing = elsewhere.path() / "descriptors";
  ASSERT_EQ(std::system(("ls -l /proc/self/fd/ >'" + listing.string() + "'").c_str()), 0);
  EXPECT_THAT(test::readFile(listing), testing::HasSubstr("descriptors"));
  EXPECT_THAT(test::readFile(listing), testing::Not(testing::HasSubstr(folder.getFileName())));
}

TEST(NativeFilesystemTest, AForkedChildDoesNotKeepALockThatWeRelease) {
  const test::TempDir folder;
  LockedPath lock(folder.enginePath());
  // The child gets copies of the open descriptors and must not run on into the test framework, so
  // it sleeps until it is killed.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  while (child == 0) pause();

  // A lock of the flock kind lasts while a copy of its descriptor is open, so merely closing ours
  // would leave it held by the child.
  lock = LockedPath();
  EXPECT_TRUE(LockedPath(folder.enginePath()).isLocked());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace velmora
