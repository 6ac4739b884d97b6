/*
 * Checks how processes claim and delete numbered instance folders below a config GUID, against the
 * real file system. Each test uses a fresh GUID, so it meets no folder but those it makes, and the
 * fixture removes the whole GUID directory once the test body has dropped its locks. The last test
 * starts four child processes that run `raceForFolders` on one GUID. A child says nothing unless
 * it finds a folder shared or cannot delete it, so silence and exit code 0 mean success.
 */
#include "ingest/main/instancefolder.h"

#include <gmock/gmock.h>

#include "core/types/errors.h"
#include "core/utils/guid.h"
#include "tests/support/childprocess.h"
#include "tests/support/errors.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Takes and deletes folders as fast as it can, and tells of the first that was not its alone.
VELMORA_CHILD_ROLE(raceForFolders) {
  const std::string me = generateGuid();
  for (int round = 0; round < 300; ++round) {
    // Rounds 0, 3, 6 and so on may only take a folder that is already there, and get null if none
    // is free.
    auto folder = acquireInstanceFolder(arguments.at(0), round % 3 != 0);
    if (!folder) continue;

    const std::filesystem::path mark = (*folder / "owner").native();
    // Each holder writes a mark and the deletion takes it away, so a mark found here means a
    // second holder or an incomplete deletion.
    const bool wasEmpty = !exists(mark);
    test::writeFile(mark, me);
    if (!wasEmpty || !LockedPath(Path(*folder)).isBusy() || test::readFile(mark) != me) {
      test::tellParent("shared " + folder->toString());
      return 1;
    }
    // Odd rounds leave the mark in place, so the deletion also has to cope with a folder that is
    // not empty.
    if (round % 2 == 0) remove(mark);
    if (!deleteInstanceFolder(std::move(folder))) {
      test::tellParent("not deleted");
      return 1;
    }
  }
  return 0;
}

class InstanceFolderTest : public testing::Test {
 protected:
  ~InstanceFolderTest() override { Filesystem::removeAll(layout.getParent()); }

  std::unique_ptr<LockedPath> create() { return acquireInstanceFolder(configGuid, true); }
  std::unique_ptr<LockedPath> take() { return acquireInstanceFolder(configGuid, false); }
  std::vector<std::string> entries() const { return test::namesIn(layout.native()); }

  const std::string configGuid = generateGuid();
  const Path layout = Filesystem::getAppDataDirectory(false) / configGuid / "v1";
};

TEST_F(InstanceFolderTest, CreatesAFolderOnlyWhenEveryOtherIsHeld) {
  EXPECT_EQ(take(), nullptr);
  EXPECT_FALSE(layout.getParent().exists());

  const auto first = create();
  EXPECT_TRUE(first->isLocked());
  EXPECT_EQ(first->toString(), (layout / "0").toString());
  EXPECT_EQ(take(), nullptr);

  // "0" is held, so the free "3" is taken before anything new is made. With both held the next
  // number is 3 + 1 = 4, and the gap at 1 and 2 stays. The lock on "4" ends with its statement, so
  // `take` gets it again.
  Filesystem::makeDirectories(layout / "3");
  const auto second = create();
  EXPECT_EQ(second->getFileName(), "3");
  EXPECT_EQ(create()->getFileName(), "4");
  EXPECT_EQ(take()->getFileName(), "4");
  EXPECT_THAT(entries(), ElementsAre("0", "3", "4"));
}

TEST_F(InstanceFolderTest, TakesAFolderOfAnyNameAndCountsOnFromAnyNumber) {
  Filesystem::makeDirectories(layout / "abc");
  const auto named = create();
  EXPECT_EQ(named->getFileName(), "abc");

  // This is the largest signed 32-bit number, so counting on from it needs a wider type.
  Filesystem::makeDirectories(layout / "2147483647");
  const auto last = create();
  EXPECT_EQ(create()->getFileName(), "2147483648");
}

TEST_F(InstanceFolderTest, PassesOverPlainFiles) {
  Filesystem::makeDirectories(layout);
  // The plain file "0" cannot be taken but still occupies its name, so the first folder created is
  // "1".
  for (const char* name : {"desktop.ini", "0"}) test::writeFile((layout / name).native(), "");

  EXPECT_EQ(take(), nullptr);
  EXPECT_EQ(create()->getFileName(), "1");
  EXPECT_EQ(take()->getFileName(), "1");
}

TEST_F(InstanceFolderTest, FailsIfNoFolderCanBeCreated) {
  Filesystem::makeDirectories(layout.getParent());
  test::writeFile(layout.native(), "");
  EXPECT_EQ(test::errorOf([&] { create(); }), ErrorCode::cache_lock_error);
  EXPECT_EQ(take(), nullptr);
}

TEST_F(InstanceFolderTest, RefusesAConfigGuidThatIsAPath) {
  for (const char* path : {"", ".", "..", "../other", "a\\b", "C:"}) {
    EXPECT_EQ(test::errorOf([&] { acquireInstanceFolder(path, false); }),
              ErrorCode::invalid_argument)
        << path;
  }
}

TEST_F(InstanceFolderTest, NamesAFolderForEachLine) {
  EXPECT_FALSE(eventsFolder(layout, PipelineKind::Meta).exists());
  for (const PipelineKind kind : kPipelineKinds) eventsFolder(layout, kind, true);
  EXPECT_THAT(entries(), ElementsAre("anon_events", "anon_invalid_events", "auth_events",
                                     "auth_invalid_events", "meta_events"));
}

TEST_F(InstanceFolderTest, DeletesAFolderWithWhateverIsLeftInIt) {
  EXPECT_TRUE(deleteInstanceFolder(create()));
  EXPECT_THAT(entries(), IsEmpty());

  auto folder = create();
  test::writeFile((*folder / "Thumbs.db").native(), "");
  test::writeFile((eventsFolder(*folder, PipelineKind::Anon, true) / ".stray").native(), "");

  // Capturing starts once the folder is locked. An unlock logged during the deletion would mean a
  // moment in which another process could take the folder.
  const test::LogCapture log;
  EXPECT_TRUE(deleteInstanceFolder(std::move(folder)));
  EXPECT_THAT(entries(), IsEmpty());
  EXPECT_FALSE(log.contains("unlocked path=" + (layout / "0").toString()));
}

TEST_F(InstanceFolderTest, RacingProcessesNeitherFailNorShareAFolder) {
  const auto start = [this] { return test::ChildProcess::playing("raceForFolders", {configGuid}); };
  test::ChildProcess children[] = {start(), start(), start(), start()};
  for (test::ChildProcess& child : children) {
    // A child that ends without a line gives nullopt; otherwise the mismatch prints what the child
    // complained of.
    EXPECT_EQ(child.readLine(), std::nullopt);
    EXPECT_EQ(child.wait(), 0);
  }
}

}  // namespace
}  // namespace velmora
