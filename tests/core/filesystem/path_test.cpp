/*
 * Checks how paths are joined, split, compared and queried, and which strings may serve as a file
 * name. The joining tests work on text alone, while the query tests use a temporary folder on the
 * real file system. For names, one function rewrites a string and the other only judges it.
 */
#include "core/filesystem/path.h"

#include <gmock/gmock.h>

#include <fstream>

#include "core/filesystem/filename.h"
#include "core/utils/timestamp.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::StartsWith;

TEST(PathTest, JoinsAndSplitsComponents) {
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ((Path("a") / "b").toString(), "a" + separator + "b");
  EXPECT_EQ((Path("a/") / "b").toString(), "a/b");
  EXPECT_EQ((Path() / "b").toString(), "b");
  // An empty component adds nothing, whereas std::filesystem::path would leave a trailing
  // separator.
  EXPECT_EQ((Path("a") / "").toString(), "a");

  // The slash binds tighter than the plus, so the suffix goes onto the joined path and gives b.log
  // inside a.
  const Path file = Path("a") / "b" + ".log";
  EXPECT_EQ(file.getFileName(), "b.log");
  EXPECT_EQ(file.getParent(), Path(L"a"));
  EXPECT_EQ(file, Path("a//b.log"));
  EXPECT_NE(file, Path("A/b.log"));
}

TEST(PathTest, DescribesAFileWhoseNameIsNotAscii) {
  const test::TempDir folder;
  const Path file = folder.enginePath() / "größe.日本";
  std::ofstream(file.c_str()) << "12345";

  // Reading back through a native path built from UTF-8 shows that the narrow name was taken as
  // UTF-8 too.
  EXPECT_EQ(test::readFile(folder.path() / u8"größe.日本"), "12345");
  EXPECT_EQ(file.getFileName(), "größe.日本");
  EXPECT_TRUE(file.exists());
  EXPECT_TRUE(file.isRegularFile());
  EXPECT_FALSE(file.isDirectory());
  EXPECT_TRUE(file.getParent().isDirectory());
  EXPECT_EQ(file.getFileSize(), 5u);
  EXPECT_LT(abs(getCurrentTime() - file.getModTime().value()), 10min);
}

TEST(PathTest, TellsAFailedQueryFromAnAnswer) {
  const test::TempDir folder;
  const Path missing = folder.enginePath() / "missing";
  const test::LogCapture log;

  // These three answer false without a log line, so the lines expected below come from the two
  // size queries and the time query.
  EXPECT_FALSE(missing.exists() || missing.isDirectory() || missing.isRegularFile());
  EXPECT_EQ(missing.getFileSize(), std::nullopt);
  EXPECT_EQ(folder.enginePath().getFileSize(), std::nullopt);
  EXPECT_EQ(missing.getModTime(), std::nullopt);
  EXPECT_THAT(log.lines(), ElementsAre(StartsWith("error: fs: file_size threw exception: "),
                                       StartsWith("error: fs: file_size threw exception: "),
                                       StartsWith("error: fs: last_write_time threw exception: ")));
}

TEST(FileNameTest, ReplacesWhatCannotStandInAName) {
  EXPECT_EQ(sanitizeFileName("../a\\b:c*?\"<>|\n"), ".._a_b_c_______");
  // The explicit length keeps the NUL, at which a plain literal would end.
  EXPECT_EQ(sanitizeFileName(std::string_view("a\0b", 3)), "a_b");
  EXPECT_EQ(sanitizeFileName("größe 1.0"), "größe 1.0");
  // A lone F6 byte is not valid UTF-8, so it is replaced.
  EXPECT_EQ(sanitizeFileName("gr\xF6n"), "gr_n");
}

TEST(FileNameTest, APlainNameStaysInsideItsFolder) {
  for (const char* name : {"a", "{0f8f-ad5b}", "v1.2", "..a", "größe"}) {
    EXPECT_TRUE(isPlainFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", ".. ", "...", " ", "a/b", "a\\b", "C:", "*", "\xFF"}) {
    EXPECT_FALSE(isPlainFileName(name)) << name;
  }
}

}  // namespace
}  // namespace velmora
