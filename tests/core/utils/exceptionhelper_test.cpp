#include "core/utils/exceptionhelper.h"

#include <gmock/gmock.h>

#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using testing::ElementsAre;

TEST(ExceptionHelperTest, EveryBarrierLogsAndClassifiesWhatIsThrown) {
  const struct {
    void (*body)();
    int result;
    std::error_code error;
    std::string text;
  } cases[] = {
      {[] { throw makeVelmoraError(ErrorCode::invalid_argument); }, 4, ErrorCode::invalid_argument,
       "exception invalid_argument velmora_error:4"},
      {[] { throw std::system_error(HttpErrorCode::offline); }, 1, HttpErrorCode::offline,
       "exception offline velmora_http_error:7"},
      {[] { throw std::runtime_error("x"); }, 1, ErrorCode::unknown, "exception x"},
      {[] { throw 7; }, 1, ErrorCode::unknown, "unknown exception"},
  };
  for (const auto& thrown : cases) {
    SCOPED_TRACE(thrown.text);
    const test::LogCapture log;
    EXPECT_EQ(exceptionToVelmoraError(thrown.body), thrown.result);
    exceptionSafeWrapper(thrown.body);
    EXPECT_EQ(exceptionSafeWrapper(-1, [&] { return thrown.body(), 0; }), -1);
    try {
      thrown.body();
    } catch (...) {
      EXPECT_EQ(currentExceptionToError("pipeline", {VELMORA_HERE}), thrown.error);
    }

    const std::string atBarrier = "error: utils: " + thrown.text;
    EXPECT_THAT(log.lines(), ElementsAre(atBarrier, atBarrier, atBarrier,
                                         "error: pipeline: " + thrown.text + " unknown"));
  }
}

/// A logger that fails at every line.
struct BrokenLogger : Logger {
  BrokenLogger() : Logger(LogLevel::Trace) {}
  void log(LogLevel, const char*, const SourceSite&, std::string_view) override {
    throw std::runtime_error("disk gone");
  }
};

TEST(ExceptionHelperTest, GivesTheSameCodesWhateverBecomesOfTheLogLine) {
  const auto classify = [] {
    const auto invalid = [] { throw makeVelmoraError(ErrorCode::invalid_argument); };
    const auto unknown = [] { throw 7; };
    std::vector<int> codes = {exceptionToVelmoraError(invalid), exceptionToVelmoraError(unknown),
                              exceptionSafeWrapper(-1, [&] { return invalid(), 0; })};
    exceptionSafeWrapper(invalid);
    try {
      invalid();
    } catch (...) {
      codes.push_back(currentExceptionToError("pipeline", {VELMORA_HERE}).value());
    }
    return codes;
  };
  const std::vector<int> expected = {4, 1, -1, 4};

  EXPECT_EQ(classify(), expected);
  {
    const test::LogCapture log(LogLevel::Always);
    EXPECT_EQ(classify(), expected);
    EXPECT_THAT(log.lines(), testing::IsEmpty());
  }
  const LoggerGuard broken(std::make_unique<BrokenLogger>());
  EXPECT_EQ(classify(), expected);
}

TEST(ExceptionHelperTest, ABodyThatReturnsIsASuccess) {
  EXPECT_EQ(exceptionToVelmoraError([] { return 9; }), 0);
  EXPECT_EQ(exceptionSafeWrapper(-1, [] { return 9; }), 9);
}

}  // namespace
}  // namespace velmora
