/*
 * Checks the file logger end to end, on real files in the log folder. Lines go through the global
 * logging macro, while purges of old files report to a callback that the fixture collects.
 * Settings are a prefix, a size limit for one file, a budget for the folder and a maximum age.
 * Tests wait for a number of reports before they look at the folder, because a purge need not be
 * finished when start or configure returns.
 */
#include "core/logging/defaultlogger.h"

#include <gmock/gmock.h>

#include <mutex>
#include <sstream>
#include <thread>

#include "core/filesystem/filesystem.h"
#include "core/logging/log.h"
#include "tests/support/tempdir.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr char kTag[] = "test";
constexpr std::uint64_t kPlenty = 1'000'000'000;

class DefaultLoggerTest : public testing::Test {
 protected:
  DefaultLoggerTest() {
    // The tests share this folder, so files left by an earlier one would distort the counts.
    std::filesystem::remove_all(folder);
    setLogger(DefaultLogger::create(
        LogLevel::Error,
        [this](const std::string& reason, std::uint64_t files, std::uint64_t size) {
          // The callback may run while the test thread is reading the reports.
          const std::lock_guard lock(mutex_);
          reports_.push_back(reason + " " + std::to_string(files) + " " + std::to_string(size));
        }));
    logger = getLogger();
  }

  ~DefaultLoggerTest() override { setLogger(nullptr); }

  /// Ten bytes that appear in the folder with their age, however a purge may be timed.
  void addFile(const std::string& name, days age) {
    test::writeFile(folder / ".new", "0123456789");
    test::setFileAge(folder / ".new", age);
    // The rename keeps the modification time set above.
    std::filesystem::rename(folder / ".new", folder / name);
  }

  std::vector<std::string> reports() {
    const std::lock_guard lock(mutex_);
    return reports_;
  }

  [[nodiscard]] bool reported(std::size_t count) {
    // Accepts more reports than asked for, so tests that care about the exact list compare it
    // afterwards.
    return test::eventually([&] { return reports().size() >= count; });
  }

  /// Returns once the settings are in force and the logger is started.
  void startWith(const LogSettings& settings) {
    // Gives the first purge something to remove: without a report there would be nothing to wait
    // for. Tests that use this helper have to count that first report.
    addFile("expired", days(1000));
    logger->configure(settings);
    logger->start();
    ASSERT_TRUE(reported(1));
  }

  std::vector<std::string> files() const { return test::namesIn(folder); }

  const std::filesystem::path folder = Filesystem::getLogDirectory(false).native();
  std::shared_ptr<Logger> logger;

 private:
  std::mutex mutex_;
  std::vector<std::string> reports_;  // Guarded by mutex_.
};

TEST_F(DefaultLoggerTest, WritesAtOnceWhetherStartedOrNot) {
  EXPECT_THAT(files(), testing::IsEmpty());
  VELMORA_LOG(Error, kTag) << "before";
  logger->stop();
  logger->configure({"other", 0, 0, 0ms});
  VELMORA_LOG(Error, kTag) << "after";

  // Both lines share one file with the initial prefix, so the settings given after stop() changed
  // neither the name nor the size limit.
  ASSERT_THAT(files(), ElementsAre(StartsWith("velmora-20")));
  EXPECT_THAT(test::readFile(folder / files()[0]),
              testing::AllOf(HasSubstr("error: test: before ("), HasSubstr("test: after (")));
}

TEST_F(DefaultLoggerTest, PurgesAtTheStartAndAfterNewSettings) {
  for (const int age : {91, 89, 12, 11, 2, 1}) addFile(std::to_string(age), days(age));
  logger->start();
  ASSERT_TRUE(reported(1));
  // Six files of ten bytes make 60, and the first purge removes only the one aged 91 days. These
  // settings then expire 89, 12 and 11. The remaining 20 bytes exceed the budget of 19, so the
  // older file, 2, goes as overflow. Both reports give the 50 bytes found before that purge.
  logger->configure({"p", kPlenty, 19, days(10)});
  ASSERT_TRUE(reported(3));

  EXPECT_THAT(reports(), ElementsAre("Expire 1 60", "Expire 3 50", "Overflow 1 50"));
  EXPECT_THAT(files(), ElementsAre("1"));
}

TEST_F(DefaultLoggerTest, ANewFileTakesTheNewPrefixAndStartsAPurgeThatSparesIt) {
  // With a budget of 0 every file is too much, yet the one being written must stay. The file "old"
  // is within the age limit and can only go as overflow.
  startWith({"abc", kPlenty, 0, days(10)});
  addFile("old", days(1));
  VELMORA_LOG(Error, kTag) << "beyond the budget";
  ASSERT_TRUE(reported(2));
  logger->stop();

  EXPECT_THAT(reports(), ElementsAre("Expire 1 10", StartsWith("Overflow 1 ")));
  EXPECT_THAT(files(), ElementsAre(StartsWith("abc-")));
}

TEST_F(DefaultLoggerTest, APurgeDoesNotCallForTheNextWithItsOwnLines) {
  // Every entry that a purge lists is logged, and here every line takes a file.
  logger->setLevel(LogLevel::Debug);
  startWith({"p", 0, kPlenty, days(10)});
  addFile("older", days(5));
  logger->configure({"p", 0, kPlenty, days(1)});
  ASSERT_TRUE(reported(2));

  // Purges that the two had called for would run before this one, and each double the files.
  addFile("old", days(5));
  logger->configure({"p", 0, kPlenty, days(1)});
  ASSERT_TRUE(reported(3));
  logger->setLevel(LogLevel::Off);
  logger->stop();
  // The first purge lists one entry and so leaves one log file. The second lists that and "older",
  // adding two, and the third lists those three and "old", adding four: 1 + 2 + 4 = 7.
  EXPECT_LE(files().size(), 7u);
}

TEST_F(DefaultLoggerTest, DropsWhatItsOwnWritingLogs) {
  // No file system takes this name, and the query whether it is free logs that.
  startWith({std::string(40'000, 'x'), kPlenty, kPlenty, days(10)});
  // The failed query logs from inside the writing of this line. If that were written as well, it
  // would fail and log again without end.
  VELMORA_LOG(Error, kTag) << "lost";
  EXPECT_THAT(files(), testing::IsEmpty());
}

TEST_F(DefaultLoggerTest, KeepsTheLinesOfManyThreadsWholeThroughRotations) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  startWith({"p", 10'000, kPlenty, days(10)});
  {
    // The threads join at the end of this block, so every line is written before the files are
    // read.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([] {
        for (int i = 0; i < kLines; ++i) VELMORA_LOG(Error, kTag) << "line " << i;
      });
    }
  }

  int whole = 0;
  for (const std::string& name : files()) {
    std::istringstream text(test::readFile(folder / name));
    for (std::string line; std::getline(text, line);) {
      // A missing marker gives npos, which is less than no position, so a torn line does not
      // count. Two lines run together count once, and the total falls short.
      whole += line.starts_with("20") && line.find(": error: test: line ") < line.find(')');
    }
  }
  EXPECT_EQ(whole, kThreads * kLines);
  EXPECT_GT(files().size(), 1u);
}

}  // namespace
}  // namespace velmora
