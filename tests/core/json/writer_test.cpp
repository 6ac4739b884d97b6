/*
 * Checks a writer that continues the JSON in a string, or starts an empty object if that text is
 * unusable. Additions gather in the writer, and write() puts the document back into the same
 * string. A container joins its parent when it is closed, so the order of closing and writing
 * decides what appears.
 */
#include "core/json/writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

using namespace std::string_view_literals;

TEST(JsonWriterTest, ContinuesValidJsonAndStartsAfreshFromAnythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"({"a":"x"})"},
      {R"({"b":1,)", R"({"a":"x"})"},
      {std::string(200'000, '['), R"({"a":"x"})"},
      {R"({ "a": -1 })", R"({"a":-1,"a":"x"})"},
      {"[1]", R"([1,"y"])"},
  };
  for (auto [text, expected] : cases) {
    JsonStringWriter writer(text, 6, false);
    // Names and values end at a NUL, which leaves "a":"x".
    writer.addString("a\0b"sv, "x\0y"sv);
    // A value without a name fits only an array and one with a name only an object, so each root
    // takes one of the two calls.
    writer.addString("y");
    writer.endObject();
    writer.write();
    EXPECT_EQ(text, expected);
  }
}

TEST(JsonWriterTest, WritesTheContainersThatWereClosedAndKept) {
  std::string text;
  JsonStringWriter writer(text, 6, false);
  writer.startObject("dropped");
  writer.addUint("n", 5);
  // Passing false discards the container with all that was added to it.
  writer.endObject(false);
  writer.startArray("l");
  writer.addInt(std::numeric_limits<std::int64_t>::min());
  writer.addUint(std::numeric_limits<std::uint64_t>::max());
  writer.startObject();
  writer.addBool("f", false);
  writer.addString("s", {});
  writer.endObject();
  // The array is still open and therefore missing from this output, but the writer stays usable
  // and the next write contains it.
  writer.write();
  EXPECT_EQ(text, "{}");

  writer.endArray();
  writer.write();
  EXPECT_EQ(text, R"({"l":[-9223372036854775808,18446744073709551615,{"f":false,"s":""}]})");
}

TEST(JsonWriterTest, CutsDoublesOffAtTheDecimalPlaces) {
  // Digits are cut off without rounding, so 0.1234567 gives 0.123456. Even 0 places leave one
  // decimal, 2.55 giving 2.5, while -1 cuts nothing. NaN has no JSON form and becomes null.
  const std::tuple<double, int, std::string> cases[] = {
      {3, 6, "[3.0]"},
      {0.1234567, 6, "[0.123456]"},
      {0.00000001, 6, "[0.0]"},
      {2.55, 0, "[2.5]"},
      {0.123456789012, -1, "[0.123456789012]"},
      {std::numeric_limits<double>::quiet_NaN(), 6, "[null]"},
  };
  for (const auto& [value, places, expected] : cases) {
    std::string text = "[]";
    JsonStringWriter writer(text, places, false);
    writer.addDouble(value);
    writer.write();
    EXPECT_EQ(text, expected);
  }
}

TEST(JsonWriterTest, IndentsOnRequest) {
  std::string text = R"({"a":1,"b":[]})";
  JsonStringWriter(text, -1, true).write();
  EXPECT_EQ(text, "{\n    \"a\": 1,\n    \"b\": []\n}");
}

}  // namespace
}  // namespace velmora
