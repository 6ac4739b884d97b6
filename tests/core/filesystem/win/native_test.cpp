/*
 * Checks drive letters, non-ASCII temporary folders and the sharing of open files under Windows
 * rules.
 */
#include <gmock/gmock.h>

#include "core/filesystem/filesystem.h"
#include "core/filesystem/textfile.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

TEST(NativeFilesystemTest, KnowsDrivesAndBackslashes) {
  EXPECT_EQ((Path("C:\\a\\") / "b").toString(), "C:\\a\\b");
  // A drive without a backslash means the current folder on that drive, so a separator would
  // change the meaning.
  EXPECT_EQ((Path("C:") / "b").toString(), "C:b");
  EXPECT_EQ(Path("C:\\a\\b").getParent(), Path("C:/a"));
}

TEST(NativeFilesystemTest, FindsATemporaryFolderWhoseNameIsNotAscii) {
  const Path sandbox = Filesystem::getTempDirectory();
  const Path folder = sandbox / "größe.日本";
  test::redirectUserFolders(folder.native());

  EXPECT_EQ(Filesystem::getTempDirectory(), folder);
  // The sandbox was read before the redirection, so later tests get the same folders back.
  test::redirectUserFolders(sandbox.native());
}

TEST(NativeFilesystemTest, AnOpenTextFileIsSharedButNotForDeleting) {
  const test::TempDir folder;
  const Path path = folder.enginePath() / "log";
  TextFile file(path);
  EXPECT_TRUE(file.appendLine("a\nb"));
  // A second writer may open the file meanwhile, and "d" must land behind its "c".
  EXPECT_TRUE(TextFile(path).appendLine("c"));
  EXPECT_TRUE(file.appendLine("d"));

  // Removal has to fail while the first writer is still open.
  EXPECT_FALSE(Filesystem::remove(path));
  EXPECT_EQ(test::readFile(path.native()), "a\r\nb\r\nc\r\nd\r\n");
}

}  // namespace
}  // namespace velmora
