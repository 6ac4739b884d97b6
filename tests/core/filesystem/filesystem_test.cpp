#include "core/filesystem/filesystem.h"

#include <gmock/gmock.h>

#include <vector>

#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using testing::UnorderedElementsAre;

class FilesystemTest : public testing::Test {
 protected:
  const test::TempDir folder;
  const Path root = folder.enginePath();
  const test::LogCapture log{LogLevel::Warn};
};

TEST_F(FilesystemTest, CreatesTheLogFolderOnlyWhenAsked) {
  const Path logs = Filesystem::getLogDirectory(false);
  EXPECT_EQ(logs, Filesystem::getTempDirectory() / "Orvik" / "com.orvik.velmora");
  EXPECT_FALSE(logs.exists());
  EXPECT_TRUE(Filesystem::getLogDirectory(true).isDirectory());

  const Path data = Filesystem::getAppDataDirectory(true);
  EXPECT_TRUE(std::filesystem::path(data.native()).is_absolute());
  EXPECT_EQ(data.getFileName(), "com.orvik.velmora");
  EXPECT_TRUE(data.isDirectory());
}

TEST_F(FilesystemTest, MakesAndRemovesFolders) {
  const Path inner = root / "a" / "b";
  EXPECT_TRUE(Filesystem::makeDirectories(inner));
  EXPECT_FALSE(Filesystem::makeDirectories(inner));
  EXPECT_TRUE(Filesystem::remove(root / "missing"));
  EXPECT_TRUE(Filesystem::removeAll(root / "missing"));
  EXPECT_THAT(log.lines(), testing::IsEmpty());

  test::writeFile((inner / "file").native(), "x");
  EXPECT_FALSE(Filesystem::makeDirectories(inner / "file"));
  EXPECT_FALSE(Filesystem::makeDirectories(inner / "file" / "c"));
  EXPECT_EQ(log.count("error: fs: Creating directories at " + inner.toString()), 2u);
  EXPECT_FALSE(Filesystem::remove(inner));
  EXPECT_TRUE(log.contains("error: fs: Deleting " + inner.toString() + " failed with error: "));

  EXPECT_TRUE(Filesystem::removeAll(root / "a"));
  EXPECT_FALSE((root / "a").exists());
}

TEST_F(FilesystemTest, ResizesOnlyAFileThatExists) {
  const Path file = root / "file";
  EXPECT_FALSE(Filesystem::resizeFile(file, 1));
  EXPECT_FALSE(file.exists());
  EXPECT_TRUE(log.contains("warn: fs: source for resizeFile should exist and should be a file"));

  test::writeFile(file.native(), "abc");
  EXPECT_TRUE(Filesystem::resizeFile(file, 2));
  EXPECT_TRUE(Filesystem::resizeFile(file, 4));
  EXPECT_EQ(test::readFile(file.native()), std::string("ab\0\0", 4));
  EXPECT_FALSE(Filesystem::resizeFile(file, UINT64_MAX / 2 + 1));
}

TEST_F(FilesystemTest, ListsTheVisibleEntriesUntilToldToStop) {
  test::writeFile((root / ".hidden").native(), "");
  test::writeFile((root / "größe").native(), "");
  Filesystem::makeDirectories(root / "folder");

  std::vector<std::string> names;
  const auto list = [&names](const Path& path, bool goOn) {
    names.clear();
    return Filesystem::listDirectory(path, [&](const std::string& name) {
      names.push_back(name);
      return goOn;
    });
  };
  EXPECT_TRUE(list(root, true));
  EXPECT_THAT(names, UnorderedElementsAre("größe", "folder"));
  EXPECT_TRUE(list(root, false));
  EXPECT_EQ(names.size(), 1u);
  EXPECT_FALSE(list(root / "missing", true));
  EXPECT_EQ(log.count(" failed: errno="), 1u);
}

}  // namespace
}  // namespace velmora
