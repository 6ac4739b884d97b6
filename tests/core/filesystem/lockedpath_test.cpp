#include "core/filesystem/lockedpath.h"

#include <gmock/gmock.h>

#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

VELMORA_CHILD_ROLE(holdLock) {
  const LockedPath lock{Path(arguments.at(0))};
  test::tellParent(lock.isLocked() ? "locked" : "refused");
  test::awaitKill();
}

class LockedPathTest : public testing::Test {
 protected:
  LockedPathTest() { Filesystem::makeDirectories(folder); }

  const test::TempDir root;
  const Path folder = root.enginePath() / "folder";
};

TEST_F(LockedPathTest, HasOneHolderAtATime) {
  const Path file = root.enginePath() / "file";
  test::writeFile(file.native(), "");
  for (const Path& path : {folder, file}) {
    SCOPED_TRACE(path);
    LockedPath holder;
    {
      LockedPath first(path);
      holder = std::move(first);
    }
    EXPECT_TRUE(holder.isLocked() && !holder.isBusy());
    EXPECT_EQ(holder.native(), path.native());

    const LockedPath second(path);
    EXPECT_TRUE(!second.isLocked() && second.isBusy());

    holder = LockedPath();
    EXPECT_TRUE(LockedPath(path).isLocked());
  }
}

TEST_F(LockedPathTest, AMissingPathIsNeitherLockedNorBusy) {
  const LockedPath lock(folder / "missing");
  EXPECT_FALSE(lock.isLocked() || lock.isBusy());
}

TEST_F(LockedPathTest, HoldsBetweenProcessesUntilTheHolderDies) {
  auto child = test::ChildProcess::playing("holdLock", {folder.toString()});
  ASSERT_EQ(child.readLine(), "locked");
  EXPECT_TRUE(LockedPath(folder).isBusy());

  child.kill();
  EXPECT_TRUE(test::eventually([&] { return LockedPath(folder).isLocked(); }));
}

TEST_F(LockedPathTest, KeepsTheLockThroughAMove) {
  const Path target = root.enginePath() / "größe";
  test::writeFile((folder / "file").native(), "x");
  LockedPath lock(folder);

  EXPECT_FALSE(lock.moveTo(root.enginePath() / "missing" / "target"));
  EXPECT_EQ(lock.native(), folder.native());

  ASSERT_TRUE(lock.moveTo(target));
  EXPECT_FALSE(folder.exists());
  EXPECT_TRUE((lock / "file").exists());
  EXPECT_TRUE(LockedPath(target).isBusy());
}

}  // namespace
}  // namespace velmora
