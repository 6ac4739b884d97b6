#include "core/crypt/crypt.h"

#include <gmock/gmock.h>

#include <numeric>
#include <thread>

#include "core/utils/lifetime.h"
#include "tests/support/childprocess.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The answers are those of `openssl enc -aes-256-cbc`. Were they to change, stored events would be
// lost.
TEST(CryptTest, GivesTheSameBytesOnEveryPlatform) {
  const struct {
    std::string_view passphrase;
    std::string_view plainText;
    const char* cipherText;
  } cases[] = {
      {"correct horse", R"({"event":"start"})",
       "08a38173aef6ba3012ddccf454665939e05e65f867ca3fc869db9bd9377a4736"},
      {"correct horse", {}, "a4c1767b3205077540e626f4aaa83270"},
      {{}, "x", "9ed6cac34eda10318aa3222f15021080"},
  };
  for (const auto& [passphrase, plainText, cipherText] : cases) {
    SCOPED_TRACE(cipherText);
    const Crypt crypt(passphrase);
    EXPECT_EQ(crypt.encrypt(plainText), fromHex(cipherText));
    EXPECT_EQ(crypt.encrypt(plainText), fromHex(cipherText)) << "on a cipher that has been used";
    EXPECT_EQ(crypt.decrypt(fromHex(cipherText)), plainText);
  }
}

TEST(CryptTest, CarriesAnyBytesFromOneObjectToAnother) {
  const Crypt writer("secret");
  const Crypt reader("secret");
  for (const std::size_t size : {1, 15, 16, 17, 256, 1'000'000}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    std::iota(bytes.begin(), bytes.end(), 0);
    const std::string cipherText = writer.encrypt(bytes);
    EXPECT_EQ(cipherText.size(), size / 16 * 16 + 16);
    EXPECT_TRUE(reader.decrypt(cipherText) == bytes);
  }
}

TEST(CryptTest, RefusesWhatItCannotDecryptAndCarriesOn) {
  const Crypt crypt("secret");
  const std::string plainText(40, 'e');
  const std::string good = crypt.encrypt(plainText);
  for (const std::string& bad :
       {good.substr(0, 5), good.substr(0, 32), good + "x", Crypt("another").encrypt(plainText)}) {
    SCOPED_TRACE(bad.size());
    const test::LogCapture log;
    EXPECT_EQ(crypt.decrypt(bad), "");
    EXPECT_THAT(log.lines(), ElementsAre(testing::StartsWith("error: crypt: **** Error 0x")));
    EXPECT_EQ(crypt.decrypt(good), plainText);
  }
  EXPECT_EQ(crypt.decrypt(""), "");
}

TEST(CryptTest, ServesManyThreadsAtOnce) {
  constexpr int kThreads = 40;
  const Crypt crypt("secret");
  test::Gate gate;
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, plainText = std::string(100'000 + i, static_cast<char>(i))] {
      const std::string expected = Crypt("secret").encrypt(plainText);
      gate.pass();
      for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(crypt.encrypt(plainText) == expected);
        ASSERT_TRUE(crypt.decrypt(expected) == plainText);
      }
    });
  }
  EXPECT_TRUE(gate.reached(kThreads));
  gate.open();
}

void tellRoundTrip() {
  const Crypt crypt("secret");
  test::tellParent(crypt.decrypt(crypt.encrypt("event")));
}

VELMORA_CHILD_ROLE(encryptsAtExit) {
  static const AtExit atExit(tellRoundTrip);
  tellRoundTrip();
  return 0;
}

TEST(CryptTest, StillWorksInAnExitHandlerThatIsOlderThanItsFirstUse) {
  auto child = test::ChildProcess::playing("encryptsAtExit");
  EXPECT_EQ(child.readLine(), "event");
  EXPECT_EQ(child.readLine(), "event");
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace velmora
