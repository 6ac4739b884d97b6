/*
 * Checks how the host's C record of string pointers becomes the JSON text of an event, and how
 * that text is laid out for the log. The layout is held at compile time; the texts are compared
 * with what nlohmann::json writes for the same content, which serves as the reference for order,
 * escaping and refusal.
 */
#include "host/eventrecord.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <random>

namespace velmora::host {
namespace {

using nlohmann::json;

// Hosts that are already built rely on the layout.
constexpr std::size_t kPointer = sizeof(const char*);
// Counted in pointers, so that the same numbers hold for 32-bit and 64-bit builds: the sequence
// lies at byte 64 where a pointer has 8 bytes, and at byte 32 where it has 4.
static_assert(sizeof(PVEventData) == 107 * kPointer);
static_assert(offsetof(PVEventData, eventContextSequence) == 8 * kPointer);
static_assert(offsetof(PVEventData, contentId) == 38 * kPointer);
static_assert(offsetof(PVEventData, customColumns) == 98 * kPointer);

// Turns any exception into nullopt, so that two serialisers agree if both refuse a text, whatever
// they throw.
template <typename Serialise>
std::optional<std::string> unlessRefused(Serialise serialise) {
  try {
    return serialise();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The first record names no sequence and draws 1; the second brings "007" and draws none, so the
// next is 2. This needs a counter that nothing in the process has used before. The empty GUID is
// left out, while the empty subcategory, subtype and workflow are written.
TEST(EventRecordTest, KeepsTheNamesAndFillsInCategoryAndSequence) {
  EXPECT_EQ(toEventJson({.eventType = "click", .eventGuid = ""}),
            R"({"event.category":"DESKTOP","event.context_sequence":"1","event.subcategory":"",)"
            R"("event.subtype":"","event.type":"click","event.workflow":""})");

  const auto given =
      json::parse(toEventJson({.eventCategory = "WEB", .eventContextSequence = "007"}));
  EXPECT_EQ(given["event.category"], "WEB");
  EXPECT_EQ(given["event.context_sequence"], "007");
  EXPECT_EQ(nextContextSequence(), 2u);
}

TEST(EventRecordTest, WritesEveryFieldInTheOrderOfTheKeys) {
  PVEventData record;
  json expected;
// Each member gets its own name as its value, so two fields that were swapped would show up.
#define VELMORA_FILL(member, key) expected[key] = record.member = #member;
  PV_EVENT_FIELDS(VELMORA_FILL)
#undef VELMORA_FILL

  EXPECT_EQ(expected.size(), sizeof record / kPointer);
  // The json type sorts its keys, so equal texts also prove that the fields are written in sorted
  // order.
  EXPECT_EQ(toEventJson(record), expected.dump());
}

TEST(EventRecordTest, EscapesAndRefusesTheSameTextsAsAJsonLibrary) {
  std::vector<std::string> pieces = {"plain",        "more plain",       "\xC2\xA9",
                                     "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF",
                                     "\xED\xA0\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                     "\xE0\x80\xAF", "\xE2\x82"};
  const std::size_t sequences = pieces.size();
  // Zero is left out, as it would end the C string early.
  for (int byte = 1; byte <= 0xFF; ++byte) pieces.emplace_back(1, static_cast<char>(byte));

  // A sequence of its own keeps the record from drawing a new number in each round, which would
  // never match the expected text.
  PVEventData record{.eventContextSequence = "1"};
  json expected = json::parse(toEventJson(record));
  std::mt19937 random(1);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (auto count = 1 + random() % 4; count > 0; --count) {
      // Half of the picks come from the 11 sequences alone; drawn evenly from all 266 pieces, they
      // would be rare.
      text += pieces[random() % (random() % 2 ? sequences : pieces.size())];
    }
    expected["ui.filter"] = record.uiFilter = text.c_str();
    ASSERT_EQ(unlessRefused([&] { return toEventJson(record); }),
              unlessRefused([&] { return expected.dump(); }))
        << testing::PrintToString(text);
  }
}

TEST(EventRecordTest, UnfoldsCustomColumnsForTheLogOnlyIfTheyAreJson) {
  EXPECT_EQ(formatEventForLog(R"({"a":"{}","custom.xx.xxx":"{\"n\":1}"})"),
            "{\n    \"a\": \"{}\",\n    \"custom.xx.xxx\": {\n        \"n\": 1\n    }\n}");

  // Well-formed JSON, but nested so deeply that it must stay a string like the two malformed
  // texts.
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  for (const std::string& text : {std::string("{broken"), std::string(R"("\udc00")"), deep}) {
    const json event = {{"custom.xx.xxx", text}};
    // Compared outside the macro's own equality, so that a failure does not print 400,000
    // brackets.
    EXPECT_TRUE(formatEventForLog(event.dump()) == event.dump(4)) << text.substr(0, 10);
  }
}

}  // namespace
}  // namespace velmora::host
