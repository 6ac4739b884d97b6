/*
 * Runs purgeFolder on three files of ten bytes each and compares its report with the names left in
 * the folder. The report holds the files removed for their age, those removed for size, and the
 * bytes found before anything was removed. A second purge in a test meets what the first one left.
 * Tests replace isInUse to spare a file or to step in while a purge is running.
 */
#include "core/logging/logpurge.h"

#include <gmock/gmock.h>

#include "core/filesystem/filesystem.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr std::chrono::sys_seconds kKeepAll{};
// Every file time lies before this one, so the age limit alone condemns all files.
constexpr std::chrono::sys_seconds kKeepNone = std::chrono::sys_seconds::max();

class LogPurgeTest : public testing::Test {
 protected:
  LogPurgeTest() {
    std::chrono::hours age{0};
    for (const char* name : {"new", "middle", "old"}) {
      test::writeFile(folder.path() / name, "0123456789");
      // The age is raised before use: "new" gets 1 hour, "middle" 2 and "old" 3.
      test::setFileAge(folder.path() / name, ++age);
    }
  }

  PurgeReport purge(const PurgeLimits& limits) {
    return purgeFolder(folder.enginePath(), limits, isInUse, stopped);
  }

  std::vector<std::string> left() const { return test::namesIn(folder.path()); }

  const test::TempDir folder;
  std::function<bool(const Path&)> isInUse = [](const Path&) { return false; };
  std::atomic<bool> stopped = false;
};

TEST_F(LogPurgeTest, RemovesOnlyWhatIsBeyondALimit) {
  const auto oldest = (folder.enginePath() / "old").getModTime().value();
  // A file exactly at the time limit stays, and so does a total exactly at the size limit. One
  // second more removes "old" for its age. The 20 bytes then left exceed 19, so "middle" goes for
  // size.
  EXPECT_THAT(purge({oldest, 30}), FieldsAre(0, 0, 30));
  EXPECT_THAT(purge({oldest + 1s, 30}), FieldsAre(1, 0, 30));
  EXPECT_THAT(purge({oldest, 19}), FieldsAre(0, 1, 20));
  EXPECT_THAT(left(), ElementsAre("new"));
}

TEST_F(LogPurgeTest, SparesTheFileInUse) {
  isInUse = [](const Path& path) { return path.getFileName() == "old"; };
  EXPECT_THAT(purge({kKeepAll, 20}), FieldsAre(0, 1, 30));
  EXPECT_THAT(purge({kKeepNone, 0}), FieldsAre(1, 0, 20));
  EXPECT_THAT(left(), ElementsAre("old"));
}

TEST_F(LogPurgeTest, CountsOnlyWhatItReallyRemoved) {
  // A folder has no size, and one that holds something cannot be removed.
  std::filesystem::create_directories(folder.path() / "folder" / "inner");
  EXPECT_THAT(purge({kKeepAll, 30}), FieldsAre(0, 0, 30));

  isInUse = [](const Path& path) {
    // The oldest file is asked about first, so "new" vanishes before its turn. It is not counted,
    // which leaves "old" and "middle" as the 2.
    if (path.getFileName() == "old") Filesystem::remove(path.getParent() / "new");
    return false;
  };
  EXPECT_THAT(purge({kKeepNone, 0}), FieldsAre(2, 0, 30));
  EXPECT_THAT(left(), ElementsAre("folder"));
}

TEST_F(LogPurgeTest, LeavesAnEntryOfUnknownAge) {
  std::error_code error;
  // The link's target does not exist, so no modification time can be read through it.
  std::filesystem::create_symlink("nowhere", folder.path() / "link", error);
  if (error) GTEST_SKIP() << "no symbolic links here";

  EXPECT_THAT(purge({kKeepNone, 0}), FieldsAre(3, 0, 30));
  EXPECT_THAT(left(), ElementsAre("link"));
}

TEST_F(LogPurgeTest, EndsEarlyWhenStopped) {
  // exchange() returns the former false, so the first file is not in use and is still removed. The
  // flag it sets ends the purge before the second.
  isInUse = [this](const Path&) { return stopped.exchange(true); };
  EXPECT_THAT(purge({kKeepNone, 0}), FieldsAre(1, 0, 30));
}

}  // namespace
}  // namespace velmora
