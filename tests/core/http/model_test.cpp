/*
 * Checks the values that describe an HTTP answer: its headers, its status and the body put
 * together from chunks. A status number turns into an error code whose category decides how it is
 * classified, and the response keeps that code only for HTTP errors.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "core/http/response.h"
#include "core/http/status.h"
#include "core/types/errors.h"
#include "tests/support/logcapture.h"

namespace velmora::http {
namespace {

using testing::ElementsAre;
using testing::Key;

TEST(HeadersTest, FoldOnlyAsciiLettersAndKeepTheFirstValue) {
  Response response;
  // C4 and E4 differ by 0x20, as an ASCII letter and its other case do, and are such a pair in
  // Latin-1. They must stay two headers, while "z" meets the stored "Z" and is dropped.
  response.addHeaders({{"\xC4", ""}, {"\xE4", ""}, {"Z", "first"}, {"B", ""}, {"ab", ""}});
  response.addHeaders({{"z", "second"}, {"a", ""}});

  EXPECT_THAT(response.headers,
              ElementsAre(Key("a"), Key("ab"), Key("B"), Key("Z"), Key("\xC4"), Key("\xE4")));
  EXPECT_EQ(response.getHeader("z"), "first");
  EXPECT_EQ(response.getHeader("absent"), "");
}

TEST(StatusTest, IsPrintedAndClassifiedByItsNumber) {
  const struct {
    int code;
    const char* printed;
    const char* message;
    // The rows sit at the edges of the ranges: HTTP errors run from 400 to 599, while server
    // errors start at 500 and still include 600.
    bool httpError;
    bool serverError;
  } cases[] = {
      {0, "0 None", "None", false, false},
      {200, "200 Ok", "Unrecognized HTTP status code 200", false, false},
      {399, "399 unknown", "Unrecognized HTTP status code 399", false, false},
      {400, "400 BadRequest", "BadRequest", true, false},
      {403, "403 Forbidden", "Forbidden", true, false},
      {500, "500 InternalServerError", "InternalServerError", true, true},
      {599, "599 unknown", "Unrecognized HTTP status code 599", true, true},
      {600, "600 unknown", "Unrecognized HTTP status code 600", false, true},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.code);
    const std::error_code error = Status{expected.code};
    EXPECT_EQ((std::ostringstream() << Status{expected.code}).str(), expected.printed);
    EXPECT_EQ(error.message(), expected.message);
    EXPECT_EQ(isHttpError(error), expected.httpError);
    EXPECT_EQ(isServerError(error), expected.serverError);
    EXPECT_EQ(isForbidden(error), expected.code == 403);

    // The same number in another category must not match, so the classifiers cannot go by the
    // value alone.
    const std::error_code foreign = HttpErrorCode{expected.code};
    EXPECT_FALSE(isHttpError(foreign) || isServerError(foreign) || isForbidden(foreign));

    Response response;
    response.setStatus(expected.code);
    EXPECT_EQ(response.error, expected.httpError ? error : std::error_code());
  }
}

TEST(ResponseTest, InsertsChunksAndDropsOneThatWouldLeaveAGap) {
  const test::LogCapture log;
  Response response;
  response.addBodyChunk(0, "ab");
  response.addBodyChunk(2, "ef");
  // A chunk is inserted and does not overwrite: at offset 2 it pushes "ef" back to offset 4.
  response.addBodyChunk(2, "cd");
  // Cut to 32 bits this offset would be 0, and the chunk would wrongly land at the front of the
  // body.
  response.addBodyChunk(1ULL << 32, "x");

  EXPECT_EQ(response.body, "abcdef");
  EXPECT_THAT(log.lines(),
              ElementsAre("error: http: Missing chunk of the response body. Asked to insert 'x' "
                          "at offset 4294967296, but our body only has length 6"));
}

}  // namespace
}  // namespace velmora::http
