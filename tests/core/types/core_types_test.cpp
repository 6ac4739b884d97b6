/*
 * Pins down how the core enums and error codes turn into text and numbers and back. Parsing
 * ignores case, and a text that matches no name gives a default and one warning, which the
 * captured log shows. In the other direction, a number outside an enum gets a fallback name or
 * message. The last test covers the plain result codes that a host receives.
 */
#include "core/types/core_types.h"

#include <gmock/gmock.h>

#include "core/types/errors.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(CoreTypesTest, ParsesNamesInAnyCase) {
  const test::LogCapture log;
  EXPECT_EQ(consentFromString("FALSE"), Consent::False);
  EXPECT_EQ(environmentFromString("Prod"), Environment::Prod);
  EXPECT_EQ(logLevelFromString("tRaCe"), LogLevel::Trace);
  EXPECT_EQ(sourceCategoryFromString("service"), SourceCategory::Service);
  EXPECT_EQ(sourceTypeFromString("HOST"), SourceType::Host);
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(CoreTypesTest, FallsBackWithAWarning) {
  const test::LogCapture log;
  EXPECT_EQ(consentFromString(""), Consent::Default);
  // The trailing blank is not trimmed, so this is no match for "prod".
  EXPECT_EQ(environmentFromString("prod "), Environment::Stage);
  EXPECT_EQ(logLevelFromString("Foo"), LogLevel::Error);
  // This result has a name of its own, but the text still counts as unrecognised and is warned
  // about.
  EXPECT_EQ(sourceCategoryFromString("unknown"), SourceCategory::Unknown);
  EXPECT_EQ(sourceTypeFromString("hosts"), SourceType::Component);
  // The text goes into the message unchanged, so the empty one and "prod " both leave two blanks
  // in a row.
  EXPECT_THAT(log.lines(),
              ElementsAre("warn: types: unknown consent:  defaulting to default",
                          "warn: types: unknown environment: prod  defaulting to stage",
                          "warn: types: unknown loglevel: Foo defaulting to error",
                          "warn: types: unknown source category: unknown defaulting to UNKNOWN",
                          "warn: types: unknown source type: hosts defaulting to component"));
}

TEST(CoreTypesTest, NamesEveryNumberThatAHostCanPass) {
  EXPECT_EQ(environmentToString(Environment::Stage), "stage");
  // A host passes plain numbers, so values without an enumerator must be handled too.
  EXPECT_EQ(environmentToString(Environment{2}), "unknown");
  EXPECT_EQ(logLevelToString(LogLevel{-1}), "unknown");
  EXPECT_EQ(sourceCategoryToString(SourceCategory::Web), "WEB");
  EXPECT_EQ(sourceCategoryToString(SourceCategory{9}), "UNKNOWN");
}

TEST(ErrorsTest, MessagesNameTheCode) {
  EXPECT_EQ(make_error_code(ErrorCode::not_implemeted).message(), "not_implemeted");
  EXPECT_EQ(make_error_code(HttpErrorCode::offline).message(), "offline");
  EXPECT_EQ(velmoraErrorCategory().message(25), "Unrecognized error code: 25");
  EXPECT_EQ(velmoraHttpErrorCategory().message(-1), "Unrecognized error code: -1");
  EXPECT_STREQ(makeVelmoraError(ErrorCode::precondition_failed, "retry is in progress").what(),
               "retry is in progress: precondition_failed");
}

TEST(ErrorsTest, OnlyTheEnginesOwnCodesReachAHost) {
  EXPECT_EQ(toResultCode({}), 0);
  EXPECT_EQ(toResultCode(ErrorCode::opt_out), 22);
  // A code from the HTTP category is not passed on under its own category's meaning but comes out
  // as the general 1.
  EXPECT_EQ(toResultCode(HttpErrorCode::offline), 1);
}

}  // namespace
}  // namespace velmora
