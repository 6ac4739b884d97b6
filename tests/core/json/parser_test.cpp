/*
 * Checks the event parser, which reads JSON from a stream or a string and hands each value to a
 * handler object. A handler returns another handler for a nested container that it wants and
 * leaves the others to be skipped. The tests compare the sequence of events, the error code and
 * the log line, and see which events arrived before a failure. The last test uses ready-made
 * handlers that collect array elements into vectors.
 */
#include "core/json/parser.h"

#include <gmock/gmock.h>

#include <sstream>

#include "core/json/limits.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

/// Notes every event, and rejects the string "bad".
class Recorder : public JsonDefaultParser {
 public:
  // Nested recorders share this stream, so the events of all levels appear in one sequence. The
  // pointer must not be null, and the stream must outlive the parse.
  explicit Recorder(std::ostream* out) : out_(*out) {}

  void onNull(const std::string& key) override { out_ << key << "=null "; }
  void onBool(const std::string& key, bool value) override { out_ << key << "=b" << value << ' '; }
  void onInt(const std::string& key, std::int64_t n) override { out_ << key << "=i" << n << ' '; }
  void onUint(const std::string& key, std::uint64_t n) override { out_ << key << "=u" << n << ' '; }
  void onDouble(const std::string& key, double n) override { out_ << key << "=d" << n << ' '; }
  void onEnd() override { out_ << "end "; }

  void onString(const std::string& key, const std::string& value) override {
    // An exception from a handler ends the parse with code 18, and its text becomes the logged
    // reason.
    if (value == "bad") throw std::runtime_error("rejected");
    out_ << key << "=s" << value << ' ';
  }

  // Elements are reported with an empty key. Objects are left to the base class, so a nested
  // object leaves no trace in the output.
  std::shared_ptr<JsonParser> onArray(const std::string& key) override {
    out_ << key << "=[ ";
    return std::make_shared<Recorder>(&out_);
  }

 private:
  std::ostream& out_;
};

TEST(JsonParserTest, DeliversEachValueByItsWrittenFormAndSkipsWhatIsNotAskedFor) {
  // The written form picks the event: a minus sign gives an int, even for -0, and a fraction or
  // exponent gives a double. 18446744073709551616 is one more than 64 bits can hold and so becomes
  // a double as well. A NUL ends the text, and what follows it is ignored.
  const std::pair<std::string, std::string> cases[] = {
      {"{}\0ignored"s, "end "},
      {R"({"a":5,"b":-5,"c":-0,"d":5.0,"e":5e0})", "a=u5 b=i-5 c=i0 d=d5 e=d5 end "},
      {R"({"a":18446744073709551615,"b":18446744073709551616})",
       "a=u18446744073709551615 b=d1.84467e+19 end "},
      {R"({"l":[null,true,["x"]],"o":{"n":[1]},"z":""})", "l=[ =null =b1 =[ =sx end end z=s end "},
      {R"({"a\u0000b":"c\u0000d"})", "a\0b=sc\0d end "s},
  };
  for (const auto& [text, events] : cases) {
    std::istringstream in(text);
    std::ostringstream out;
    EXPECT_EQ(JsonParser::parse(in, std::make_shared<Recorder>(&out)), JsonErrorCode::Success);
    EXPECT_EQ(out.str(), events);
  }
}

TEST(JsonParserTest, StopsAtTheFirstErrorAndLogsWhereAndWhy) {
  const struct {
    std::string text;
    int code;
    // Events that came before the error stay delivered: "{} {}" has reported the end of its first
    // object when the second is refused.
    std::string delivered;
    // The number is the offset, or -1 where the text ran out. In the deep case ten characters
    // precede the brackets and two objects are open, so bracket kMaxJsonDepth - 1 is one too many,
    // and the offset just behind it is kMaxJsonDepth + 9.
    std::string logged;
  } cases[] = {
      {"   ", 1, "", "-1 Reason: The document is empty."},
      {"{} {}", 2, "end ", "3 Reason: The document root must not be followed by other values."},
      {R"({"a":"x")", 6, "a=sx ", "-1 Reason: Missing a comma or '}' after an object member."},
      {"[1]", 18, "", "1 Reason: JSON Parse Error: No Current Handler for item: "},
      {R"({"a":"bad","b":1})", 18, "", "10 Reason: rejected"},
      {R"({"a":{"b":)" + std::string(200'000, '['), 16, "",
       std::to_string(kMaxJsonDepth + 9) + " Reason: Terminate parsing due to Handler error."},
  };
  for (const auto& [text, code, delivered, logged] : cases) {
    const test::LogCapture log;
    std::ostringstream out;
    EXPECT_EQ(JsonParser::parse(text, std::make_shared<Recorder>(&out)),
              std::error_code(code, jsonErrorCategory()));
    EXPECT_EQ(out.str(), delivered);
    EXPECT_THAT(log.lines(), ElementsAre("debug: json: JsonParser Failed to parse at: " + logged));
  }
}

TEST(JsonParserTest, NamesItsErrors) {
  EXPECT_STREQ(jsonErrorCategory().name(), "json_error");
  EXPECT_EQ(jsonErrorCategory().message(18), "ExceptionThrown");
  EXPECT_EQ(jsonErrorCategory().message(-1), "Unrecognized JSON error code -1");
}

TEST(JsonParserTest, AnArrayParserTakesOnlyElementsOfItsKind) {
  using Map = std::unordered_map<std::string, std::string>;
  struct Root : JsonDefaultParser {
    std::shared_ptr<JsonParser> onArray(const std::string& key) override {
      // The array parser writes through this pointer, so the root must stay alive during the
      // parse.
      if (key == "maps") return std::make_shared<ArrayParser<Map, StringMapParser>>(&maps);
      return std::make_shared<ArrayParser<std::string>>(&strings);
    }
    std::vector<std::string> strings;
    std::vector<Map> maps;
  };

  const auto root = std::make_shared<Root>();
  const std::string array = R"([1,"x",{"k":"v"},["y"],"z",{}])";
  // An error code is false on success: elements of the wrong kind are skipped and are not errors.
  EXPECT_FALSE(JsonParser::parse(R"({"strings":)" + array + R"(,"maps":)" + array + "}", root));
  EXPECT_THAT(root->strings, ElementsAre("x", "z"));
  EXPECT_THAT(root->maps, ElementsAre(Map{{"k", "v"}}, Map{}));
}

}  // namespace
}  // namespace velmora
