#include <gmock/gmock.h>

#include "core/filesystem/filesystem.h"
#include "tests/support/environment.h"

namespace velmora {
namespace {

TEST(NativeFilesystemTest, KnowsDrivesAndBackslashes) {
  EXPECT_EQ((Path("C:\\a\\") / "b").toString(), "C:\\a\\b");
  EXPECT_EQ((Path("C:") / "b").toString(), "C:b");
  EXPECT_EQ(Path("C:\\a\\b").getParent(), Path("C:/a"));
}

TEST(NativeFilesystemTest, FindsATemporaryFolderWhoseNameIsNotAscii) {
  const Path sandbox = Filesystem::getTempDirectory();
  const Path folder = sandbox / "größe.日本";
  test::redirectUserFolders(folder.native());

  EXPECT_EQ(Filesystem::getTempDirectory(), folder);
  test::redirectUserFolders(sandbox.native());
}

}  // namespace
}  // namespace velmora
