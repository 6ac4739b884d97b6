/*
 * Drives RotatingLogFile through naming, rotation by size, and recovery from files that cannot be
 * opened or written. Callers pair rotateIfNeeded(), which returns true when it has opened a new
 * file, with a write() after it. Each test has its own temporary folder, and the results are read
 * back from disk by name, number or content.
 */
#include "core/logging/rotatinglogfile.h"

#include <gmock/gmock.h>

#include "core/filesystem/filesystem.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::StartsWith;

constexpr TimePoint kTime = std::chrono::sys_days(2023y / 8 / 16) + 10h + 11min + 12s;

TEST(RotatingLogFileTest, TakesTheFirstFreeNameInsideItsFolder) {
  const test::TempDir folder;
  RotatingLogFile file(folder.enginePath(), "a/größe", 100);
  // One time gives three names: the first is plain and the next ones end in _000002 and _000003.
  // Slashes and backslashes in a prefix become underscores, so "x\../../y" cannot lead out of the
  // folder.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(file.openNextFile(kTime));
  file.setPrefix("x\\../../y");
  EXPECT_TRUE(file.openNextFile(kTime));

  EXPECT_THAT(
      test::namesIn(folder.path()),
      ElementsAre("a_größe-2023-08-16_10-11-12.log", "a_größe-2023-08-16_10-11-12_000002.log",
                  "a_größe-2023-08-16_10-11-12_000003.log", "x_.._.._y-2023-08-16_10-11-12.log"));
}

TEST(RotatingLogFileTest, RotatesOnlyOnceTheMaximumIsExceeded) {
  const test::TempDir folder;
  RotatingLogFile file(folder.enginePath(), "p", 4);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(file.rotateIfNeeded());
    // The text and its line end count as 4 bytes, which equals the maximum and does not yet exceed
    // it. The empty line below adds a fifth byte, so the next round starts a new file.
    file.write("abc");
    EXPECT_THAT(test::readFile(file.currentPath().native()), StartsWith("abc"));
    EXPECT_FALSE(file.rotateIfNeeded());
    file.write("");
  }
  EXPECT_EQ(test::namesIn(folder.path()).size(), 2u);
}

TEST(RotatingLogFileTest, TriesAgainAfterAFileCouldNotBeOpened) {
  const test::TempDir root;
  const Path folder = root.enginePath() / "logs";
  RotatingLogFile file(folder, "p", 100);
  EXPECT_FALSE(file.rotateIfNeeded());
  // Without an open file the line is dropped and the call returns normally.
  file.write("lost");

  Filesystem::makeDirectories(folder);
  EXPECT_TRUE(file.rotateIfNeeded());
  file.write("kept");
  EXPECT_THAT(test::readFile(file.currentPath().native()), StartsWith("kept"));
}

TEST(RotatingLogFileTest, BeginsANewFileAfterARefusedWrite) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  const test::TempDir folder;
  RotatingLogFile file(folder.enginePath(), "p", 100);
  // The file must be open before writes are refused, so that the write fails and not the opening.
  file.rotateIfNeeded();
  {
    // Two bytes still get through, which leaves a torn line in the file.
    const test::RefusedWrites fullDisk(2);
    file.write("cut short");
  }

  // Far fewer than 100 bytes were written, so this rotation comes from the failed write and not
  // from the size.
  EXPECT_TRUE(file.rotateIfNeeded());
  file.write("whole");
  EXPECT_THAT(test::readFile(file.currentPath().native()), StartsWith("whole"));
}

TEST(RotatingLogFileTest, AFullDiskDoesNotFillTheFolderWithEmptyFiles) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  const test::TempDir folder;
  RotatingLogFile file(folder.enginePath(), "p", 1);
  {
    const test::RefusedWrites fullDisk;
    for (int line = 0; line < 5; ++line) {
      file.rotateIfNeeded();
      file.write("lost");
    }
  }
  // If each refused write led to a new file, the five rounds would leave five empty ones.
  EXPECT_EQ(test::namesIn(folder.path()).size(), 1u);
}

}  // namespace
}  // namespace velmora
