/*
 * Checks the helpers that validate, merge and convert JSON held in strings. Merging works on the
 * data string in place, and each input that is not an object is reported and treated as empty.
 * String maps go to JSON and back, which must hold for any bytes. A byte order mark and excessive
 * nesting are tried as well, since such texts can come in from outside.
 */
#include "core/json/utils.h"

#include <gmock/gmock.h>

#include "core/json/limits.h"
#include "core/types/errors.h"
#include "tests/support/errors.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::StartsWith;
using Map = std::unordered_map<std::string, std::string>;

// The UTF-8 byte order mark. It may precede a text and counts in reported offsets: the error at 5
// in {"a":} is reported at 8.
constexpr char kMark[] = "\xEF\xBB\xBF";

std::string merged(std::string data, std::string_view extra) {
  mergeJSON(data, extra);
  return data;
}

TEST(JsonUtilsTest, TellsObjectsFromOtherValuesAndFromInvalidTexts) {
  const struct {
    std::string text;
    bool isValue;
    std::string reason;
  } cases[] = {
      {"[]", true, "'No error.' at 0"},
      {"1", true, "'No error.' at 0"},
      {"", false, "'The document is empty.' at 0"},
      {kMark + std::string(R"({"a":})"), false, "'Invalid value.' at 8"},
      {R"({"a":9e308})", false, "'Number too big to be stored in double.' at 5"},
  };
  for (const auto& [text, isValue, reason] : cases) {
    const test::LogCapture log;
    EXPECT_FALSE(validJSON(text));
    EXPECT_EQ(isJSONValue(text), isValue);
    EXPECT_THAT(log.lines(),
                ElementsAre("warn: json: invalid json=" + text + " parse err=" + reason));
    // Only a text that is no value at all adds a second warning here. isJSONValue above has added
    // none.
    EXPECT_EQ(validJSONValue(text), isValue);
    EXPECT_EQ(log.lines().size(), isValue ? 1u : 2u);
  }
}

TEST(JsonUtilsTest, RefusesNestingBeyondTheLimit) {
  for (const char* opening : {R"({"a":)", R"({ "a":)"}) {
    for (const int depth : {kMaxJsonDepth, kMaxJsonDepth + 1, 200'000}) {
      std::string text;
      // Starting at 1 opens one object fewer than the depth, as the innermost array is the last
      // level.
      for (int level = 1; level < depth; ++level) text += opening;
      text += "[]" + std::string(depth - 1, '}');
      EXPECT_EQ(validJSON(text), depth == kMaxJsonDepth);
      // Beyond the limit both inputs are refused, which leaves an empty object.
      EXPECT_EQ(merged(text, text) != "{}", depth == kMaxJsonDepth);
    }
  }
}

TEST(JsonUtilsTest, MergesObjectsMemberByMemberAndReplacesAllElseInPlace) {
  const std::array<std::string, 3> cases[] = {
      {R"({"a":1,"b":{"x":1,"y":[1,2]},"c":"k"})",
       R"({"b":{"y":[3],"z":null},"a":{"n":true},"d":2})",
       R"({"a":{"n":true},"b":{"x":1,"y":[3],"z":null},"c":"k","d":2})"},
      {R"({"a":1,"a":2})", R"({"\u0061":3})", R"({"a":3,"a":2})"},
      {"{}", R"({"a":{"x":1},"a":{"y":2},"b":{},"b":{"x":1},"b":0})",
       R"({"a":{"x":1,"y":2},"b":0})"},
      {R"({ "s" : "\u00e9\/\u001f", "n" : [1.50, 1e2, -0] })", "{}",
       "{\"s\":\"\xC3\xA9/\\u001F\",\"n\":[1.5,100.0,0]}"},
      {R"({"a":{"}\\":"\"{"}})", R"({"a":{"":"]"}})", R"({"a":{"}\\":"\"{","":"]"}})"},
      {"{}", R"({"a":-0.00000000000000001e-2147483639,"b":1e-0000000001})",
       R"({"a":-0.0,"b":0.1})"},
      {kMark + std::string(R"({"a":1})"), kMark + std::string(R"({"b":2})"), R"({"a":1,"b":2})"},
  };
  for (const auto& [data, extra, expected] : cases) EXPECT_EQ(merged(data, extra), expected);
}

TEST(JsonUtilsTest, AMergeFallsBackWithWarnings) {
  EXPECT_EQ(merged("oops", R"({"a":1})"), R"({"a":1})");
  // A refused extra text leaves the data untouched, down to its blanks.
  EXPECT_EQ(merged(R"({ "a": 1 })", "[1]"), R"({ "a": 1 })");

  const test::LogCapture log;
  EXPECT_EQ(merged("oops", "[1]"), "{}");
  EXPECT_THAT(log.lines(), ElementsAre(StartsWith("warn: json: invalid json=oops parse"),
                                       "warn: json: invalid json data=oops",
                                       StartsWith("warn: json: invalid json=[1] parse"),
                                       "warn: json: invalid json extra=[1]"));
}

TEST(JsonUtilsTest, ReadsTheStringMembersOfAnObject) {
  // Members that are not strings are skipped, and the first of two equal names wins.
  EXPECT_EQ(parseStringMap(kMark + std::string(R"({"k":"v","n":1,"o":{"x":"y"},"k":"w"})")),
            (Map{{"k", "v"}}));
  EXPECT_EQ(test::errorOf([] { parseStringMap("[]"); }), ErrorCode::invalid_json);
}

TEST(JsonUtilsTest, AStringMapSurvivesWhateverItHolds) {
  // Includes NUL, quotes and bytes that are not valid UTF-8, all of which must survive the round
  // trip.
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  // The last value looks like the end of a string and a further member, so without escaping it
  // would add an "admin" entry.
  const Map map = {{everyByte, everyByte}, {"path", R"(C:\new)"}, {"", R"(","admin":"1)"}};

  const std::string json = stringMapToJson(map);
  EXPECT_EQ(parseStringMap(json), map);
  EXPECT_EQ(merged(json, "{}"), json);
  EXPECT_EQ(stringMapToJson({}), "{}");
}

TEST(JsonUtilsTest, GivesAStringItsCharactersAndAnyOtherValueItsText) {
  EXPECT_EQ(jsonValueToString(R"("plain")"), "plain");
  // The characters end at an encoded NUL, so the "c" behind it is lost.
  EXPECT_EQ(jsonValueToString(R"("a\"b\u0000c")"), "a\"b");
  EXPECT_EQ(jsonValueToString(R"({"a":"\n"})"), R"({"a":"\n"})");
}

}  // namespace
}  // namespace velmora
