/*
 * Checks a JSON object that keeps its members as text and can be searched, changed and merged.
 * Randomly damaged texts are given both to its parser and to the compacting reader, and the two
 * must agree. The later tests follow ownership: merging must leave the source intact, and a
 * document must not depend on those moved into it.
 */
#include "core/json/document.h"

#include <gtest/gtest.h>

#include <random>

#include "core/json/compact.h"

namespace velmora {
namespace {

// The quick recogniser must never accept what RapidJSON would refuse or write differently.
TEST(JsonDocumentTest, AgreesWithTheFullReaderOnDamagedTexts) {
  // The long number is the largest signed 64-bit value without its last digit, so one inserted
  // digit can take it to either side of that limit.
  const std::string sound =
      R"({"a long enough name":"a \"long\" value\\\n","n":[0,-12,922337203685477580,[]],)"
      R"("o":{"t":true,"f":false,"z":null,"":{}}})";
  // If the undamaged text were not recognised, the rounds below would hardly test the recogniser.
  ASSERT_TRUE(isPlainCompactObject(sound, kMaxJsonDepth));
  const std::string noise = std::string("\"\\{}[]:,-.09eu/ !#\x1F\x7F\x80\xA2\xDC\xFF") + '\0';

  // The fixed seed repeats the same damage on every run of a build.
  std::mt19937 random(1);
  for (int round = 0; round < 30'000; ++round) {
    std::string text = sound;
    for (auto edits = 1 + random() % 3; edits > 0; --edits) {
      const std::size_t at = random() % text.size();
      const std::size_t removed = random() % 2;
      // Takes out at most one character and puts in up to two copies of a noise character, so an
      // edit may also change nothing.
      text.replace(at, removed, random() % 3, noise[random() % noise.size()]);
    }
    if (round % 10 == 0) text.resize(random() % text.size());

    // With nothing behind it, a read past the end is one that the sanitizer sees.
    const std::vector<char> exact(text.begin(), text.end());
    const auto document = JsonDocument::parse({exact.data(), exact.size()});
    const std::string expected = compactJson(text, kMaxJsonDepth).text;
    // Where the reader's result is not an object, both sides must come to the empty string.
    ASSERT_EQ(document ? document->toString() : "", expected.starts_with('{') ? expected : "")
        << text;
  }
}

TEST(JsonDocumentTest, KeepsWhatIsSetAndFindsItByItsPlainName) {
  JsonDocument document;
  for (int n = 0; n < 500; ++n) document.setString("name\"" + std::to_string(n), "old");
  document.setString("name\"7", "new\n");

  // The name is given unescaped, but the value comes back as JSON text with its quotes and
  // escapes.
  EXPECT_EQ(document.find("name\"7"), R"("new\n")");
  EXPECT_EQ(document.find("name\"499"), R"("old")");
  EXPECT_EQ(document.find("name"), std::nullopt);
}

TEST(JsonDocumentTest, LeavesAMergedDocumentAsItWas) {
  auto shared = JsonDocument::parse(R"({"o":{"a":1}})").value();
  shared.mergeObject("o", JsonDocument::parse(R"({ "b": 2 })").value());

  JsonDocument own;
  own.merge(shared);
  // Own now holds the members of shared, so a change made in place would show up there as "a":3.
  own.mergeObject("o", JsonDocument::parse(R"({"a":3})").value());
  own.mergeObject("p", JsonDocument());

  EXPECT_EQ(own.toString(), R"({"o":{"a":3,"b":2},"p":{}})");
  EXPECT_EQ(shared.find("o"), R"({"a":1,"b":2})");
}

TEST(JsonDocumentTest, OwnsEveryTextOfAnObjectThatItWasGiven) {
  JsonDocument inner;
  inner.setString("b", "new");
  JsonDocument outer;
  outer.mergeObject("inner", std::move(inner));

  auto document = JsonDocument::parse(R"({"outer":{"inner":{"a":1}}})").value();
  // Both sources have been moved from by now, so the nested texts must belong to the document
  // itself.
  document.mergeObject("outer", std::move(outer));
  EXPECT_EQ(document.toString(), R"({"outer":{"inner":{"a":1,"b":"new"}}})");
}

}  // namespace
}  // namespace velmora
