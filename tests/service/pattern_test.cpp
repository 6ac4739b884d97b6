#include "service/config/pattern.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "service/config/ingestconfig.h"

namespace velmora::service::config {
namespace {

TEST(PatternTest, MatchesOnlyTheWholeText) {
  const Pattern pattern("a|b+");
  EXPECT_TRUE(pattern.matches("bb"));
  for (const std::string_view text : {"", "ab", "bba", "A", "a\n"})
    EXPECT_FALSE(pattern.matches(text)) << text;
  EXPECT_TRUE(Pattern("a*").matches({}));
  EXPECT_TRUE(Pattern().matches(std::string("any\n\0thing", 10)));
  EXPECT_THROW(Pattern("(a"), std::runtime_error);
}

TEST(PatternTest, CountsAMatchThatTakesTooLongAsNone) {
  const Pattern pattern = ingest::Config().validation.rules.at("event.subcategory").pattern;
  EXPECT_FALSE(pattern.matches("EXPORTSETTINGSPANEL view"));
  EXPECT_TRUE(pattern.matches("EXPORTSETTINGSPANEL View"));
}

TEST(PatternTest, GivesTheSameAnswerEveryTimeAndOnEveryThread) {
  const Pattern even("x*[0-9]*[02468]");
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&] {
      for (int count = 0; count < 2000; ++count) {
        const int number = count % 1000;
        const std::string padding(number % 60, 'x');
        ASSERT_EQ(even.matches(padding + std::to_string(number)), number % 2 == 0) << number;
        ASSERT_FALSE(even.matches(padding));
      }
    });
  }
}

TEST(PatternTest, IgnoresTheLocaleOfTheHost) {
  static std::vector<std::ctype_base::mask> allLetters(256, std::ctype_base::alpha);
  const auto before = std::locale::global({std::locale(), new std::ctype<char>(allLetters.data())});
  EXPECT_FALSE(Pattern("[[:alpha:]]").matches("\xE9"));
  std::locale::global(before);
}

}  // namespace
}  // namespace velmora::service::config
