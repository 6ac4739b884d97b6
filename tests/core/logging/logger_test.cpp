/*
 * Checks the logging macros, the installing and removing of the logger, and the text of a log
 * line. The macros reach whichever logger setLogger, LoggerGuard or LogCapture has installed, so
 * the tests share that global state and must leave no logger behind for the next one. SpyLogger
 * notes lines and life-cycle calls in a vector owned by its test, while BrokenLogger throws from
 * log().
 */
#include "core/logging/logger.h"

#include <gmock/gmock.h>

#include <regex>
#include <stdexcept>
#include <thread>

#include "core/logging/formattedlogger.h"
#include "core/logging/log.h"
#include "core/types/errors.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using testing::ElementsAre;

constexpr char kTag[] = "test";

/// Notes its lines and what is done to it.
class SpyLogger : public FormattedLogger {
 public:
  SpyLogger(LogLevel level, std::vector<std::string>& notes)
      : FormattedLogger(level), notes_(notes) {}
  ~SpyLogger() override { notes_.emplace_back("deleted"); }

  void start() override { notes_.emplace_back("started"); }
  void stop() override { notes_.emplace_back("stopped"); }

 private:
  void write(LogLevel, const char*, std::string_view line) override { notes_.emplace_back(line); }

  // A reference, because tests read the notes after the logger is deleted. The vector must be
  // declared before whatever owns the logger, since the destructor still writes to it.
  std::vector<std::string>& notes_;
};

struct BrokenLogger : Logger {
  BrokenLogger() : Logger(LogLevel::Trace) {}
  // An int is no std::exception, so a handler for that type would let it through.
  void log(LogLevel, const char*, const SourceSite&, std::string_view) override { throw 1; }
};

TEST(LoggerTest, EvaluatesAMessageOnlyIfItIsWritten) {
  int evaluated = 0;
  const auto logAtEachLevel = [&] {
    VELMORA_LOG(Always, kTag) << ++evaluated;
    VELMORA_LOGF(Warn, kTag, "%d", ++evaluated);
    VELMORA_LOG_SCOPE(Info, kTag, ++evaluated);
  };
  logAtEachLevel();

  const test::LogCapture log(LogLevel::Warn);
  logAtEachLevel();
  getLogger()->setLevel(LogLevel::Off);
  logAtEachLevel();

  // With no logger nothing is evaluated. At Warn the first two macros count to 1 and 2 and the
  // Info scope is skipped. Off silences even Always.
  EXPECT_EQ(evaluated, 2);
  EXPECT_THAT(log.lines(), ElementsAre("always: test: 1", "warn: test: 2"));
}

TEST(LoggerTest, WritesPointersNullTextsAndErrorCodes) {
  const test::LogCapture log;
  VELMORA_LOG(Info, kTag) << reinterpret_cast<int*>(0xAB) << " "
                          << static_cast<const char*>(nullptr) << " "
                          << make_error_code(ErrorCode::timeout);
  // A pointer is written at full width, two digits per byte. With 8 bytes that is 14 zeros before
  // "AB".
  const std::string zeros(2 * sizeof(void*) - 2, '0');
  EXPECT_THAT(log.lines(), ElementsAre("info: test: " + zeros + "AB (nullptr) velmora_error:17"));
}

TEST(LoggerTest, AScopeEndsEvenByAnExceptionOrWithALoggerThatCameLate) {
  std::optional<test::LogCapture> log;
  const auto operation = [&] {
    VELMORA_LOG_SCOPE(Info, kTag, "init " << 7);
    if (log) throw std::runtime_error("failed");
    // The first call enters its scope without a logger and installs one here, so just its End line
    // is captured. The second call writes Begin, throws, and writes End while the stack unwinds.
    log.emplace();
  };
  operation();
  EXPECT_THROW(operation(), std::runtime_error);
  EXPECT_THAT(log->lines(), ElementsAre("info: test: End init 7", "info: test: Begin init 7",
                                        "info: test: End init 7"));
}

TEST(LoggerTest, ALoggerThatThrowsHarmsNoSite) {
  const LoggerGuard guard(std::make_unique<BrokenLogger>());
  EXPECT_NO_THROW({
    VELMORA_LOG(Error, kTag) << "stream";
    VELMORA_LOGF(Error, kTag, "%s", "format");
    VELMORA_LOG_SCOPE(Error, kTag, "scope");
  });
}

TEST(LoggerTest, StopsALoggerThatIsRemovedButNotOneThatIsReplaced) {
  std::vector<std::string> replaced;
  std::vector<std::string> installed;
  std::vector<std::string> late;
  setLogger(std::make_unique<SpyLogger>(LogLevel::Error, replaced));
  setLogger(std::make_unique<SpyLogger>(LogLevel::Error, installed));
  // A logger is already installed, so the late one is deleted unused and start() reaches the
  // installed one. The temporary guard dies at the end of this statement, which stops and deletes
  // that logger. Level Error keeps the info line that setLogger writes out of the notes.
  LoggerGuard(std::make_unique<SpyLogger>(LogLevel::Error, late)).start();

  EXPECT_THAT(replaced, ElementsAre("deleted"));
  EXPECT_THAT(late, ElementsAre("deleted"));
  EXPECT_THAT(installed, ElementsAre("started", "stopped", "deleted"));
  EXPECT_EQ(getLogger(), nullptr);
}

TEST(LoggerTest, MayBeRemovedWhileOthersLog) {
  // Declared before the loop, this thread logs through all 200 rounds. Its destructor then
  // requests the stop and joins.
  const std::jthread other([](const std::stop_token& stop) {
    while (!stop.stop_requested()) VELMORA_LOG(Info, kTag) << "busy";
  });
  for (int round = 0; round < 200; ++round) {
    const test::LogCapture log;
    VELMORA_LOG(Info, kTag) << "mine";
    EXPECT_EQ(log.count("mine"), 1u);
  }
}

TEST(FormattedLoggerTest, FramesTheMessageWithTimeThreadLevelTagAndSite) {
  std::vector<std::string> lines;
  const LoggerGuard guard(std::make_unique<SpyLogger>(LogLevel::Info, lines));
  // The thread id is hexadecimal without leading zeros. The site is function, file and line,
  // joined by dots.
  const std::regex expected(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z: t=[1-9a-f][0-9a-f]*: )"
                            R"(info: log: start logger \(velmora::setLogger\.logger\.cpp\.\d+\))");
  EXPECT_TRUE(std::regex_match(lines.at(0), expected)) << lines.at(0);
}

TEST(FormattedLoggerTest, ShortensFilesAndSignatures) {
  EXPECT_EQ(baseFileName(R"(C:\src\core\logger)"), "logger");
  // Once a slash is found, a backslash counts as part of the name. It separates folders just in a
  // path without slashes, as in the case above.
  EXPECT_EQ(baseFileName(R"(a/b\c)"), R"(b\c)");
  EXPECT_EQ(baseFileName("x"), "x");

  // The spaces and parentheses inside the return type must not be taken for the start of the name
  // or of the parameters.
  EXPECT_EQ(qualifiedName("std::function<void(int, int)> a::B::make(int) const"), "a::B::make");
  // A lambda goes by the function that encloses it.
  EXPECT_EQ(qualifiedName("a::B::run(const T&)::<lambda(int)> mutable"), "a::B::run");
  EXPECT_EQ(qualifiedName("const char* a::wrap(F&&) [with F = f()::<lambda()>]"), "a::wrap");
}

}  // namespace
}  // namespace velmora
