/*
 * Checks the host's log by reading back the files that it writes below a temporary home folder.
 * The fixture redirects the user folders before a logger is made, and each test then looks for its
 * file in the log folder. Covered are the file's name, appending, a file that cannot be opened and
 * writes from several threads.
 */
#include "host/hostlog.h"

#include <gmock/gmock.h>

#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "core/filesystem/filesystem.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora::host {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::SizeIs;

/// The message of each entry, which is expected to have one line after its time.
std::vector<std::string> readMessages(const Path& file) {
  // Matches a line such as "[2024-01-31_09-05-00 +0100] ", with the blank at its end.
  const std::regex timeLine(R"(\[\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d [+-]\d{4}\] )");
  std::ifstream in(file.c_str());
  std::vector<std::string> messages;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(std::regex_match(line, timeLine)) << line;
    // Reads the line after the time straight into the new element; if there is none, an empty
    // message remains and the comparison fails.
    std::getline(in, messages.emplace_back());
  }
  return messages;
}

class HostLogTest : public testing::Test {
 protected:
  // The home has letters beyond ASCII, so a path that is narrowed on its way would miss the
  // folder. The log folder is only named here, not made, which lets a test put a file in its
  // place.
  HostLogTest() {
    const auto home = root.path() / u8"Zoë 山田";
    std::filesystem::create_directory(home);
    test::redirectUserFolders(home);
    folder = Path(home.native()) / "PexaVelmoraLogs";
  }

  test::TempDir root;
  Path folder;
};

TEST_F(HostLogTest, AnyNameGivesAFileInTheLogFolder) {
  // ASCII letters are raised and characters such as slashes and colons become underscores. A
  // well-formed é stays as it is, while the lone byte E9 is malformed and becomes an underscore.
  const std::pair<const char*, const char*> cases[] = {
      {"my app", "MY_APP"},       {"", ""},
      {"/../../up", "_.._.._UP"}, {R"(\..\c:x*?"<>|)", "_.._C_X______"},
      {"café", "CAFé"},           {"caf\xE9", "CAF_"},
  };
  for (const auto& [logName, inFileName] : cases) {
    PVHostLogger("guid", logName).log("hello");
    EXPECT_THAT(readMessages(folder / "guid_" + inFileName + "_PexaVelmoraLog.log"),
                ElementsAre("hello"))
        << logName;
  }
}

TEST_F(HostLogTest, AppendsToTheFileThatTheFirstUseNamed) {
  PVHostLogger("", "app").log("earlier process");
  // The shared logger keeps the file of this first call, with its empty GUID; the names given in
  // the next call change nothing.
  PVHostLogger::instance("", "app").log("before going online");
  PVHostLogger::instance("guid", "other").log("after");

  EXPECT_THAT(readMessages(folder / "_APP_PexaVelmoraLog.log"),
              ElementsAre("earlier process", "before going online", "after"));
}

TEST_F(HostLogTest, StaysSilentForGoodIfItsFileCannotBeOpened) {
  test::writeFile(folder.native(), "in the way");
  PVHostLogger logger("guid", "app");
  logger.log("lost");
  // From here on the file could be opened, so only a logger that remembers its failure leaves none
  // behind.
  ASSERT_TRUE(Filesystem::remove(folder));
  const Path file = PVHostLogger::logFilePath("guid", "app");

  logger.log("lost too");
  EXPECT_FALSE(file.exists());
}

TEST_F(HostLogTest, EntriesOfSeveralThreadsStayWhole) {
  const std::string message(10'000, 'x');
  PVHostLogger logger("guid", "app");
  {
    // The threads join at the end of this block, so all 4 x 50 entries are written before the file
    // is read.
    std::vector<std::jthread> threads(4);
    for (std::jthread& thread : threads) {
      thread = std::jthread([&] {
        for (int entry = 0; entry < 50; ++entry) logger.log(message);
      });
    }
  }
  EXPECT_THAT(readMessages(PVHostLogger::logFilePath("guid", "app")),
              testing::AllOf(SizeIs(200), Each(message)));
}

}  // namespace
}  // namespace velmora::host
