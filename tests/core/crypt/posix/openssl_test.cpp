#include <gmock/gmock.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cstdlib>

#include "core/crypt/crypt.h"
#include "tests/support/childprocess.h"

namespace velmora {
namespace {

TEST(CryptOpenSslTest, LeavesTheErrorQueueOfTheHostAsItWas) {
  const Crypt crypt("secret");
  EXPECT_EQ(crypt.decrypt("damaged"), "");
  EXPECT_EQ(ERR_peek_error(), 0u);

  ERR_raise(ERR_LIB_USER, 42);
  EXPECT_EQ(crypt.decrypt("damaged"), "");
  EXPECT_NE(Crypt("another").encrypt("event"), "");
  EXPECT_EQ(ERR_get_error(), ERR_PACK(ERR_LIB_USER, 0, 42));
  EXPECT_EQ(ERR_get_error(), 0u);
}

VELMORA_CHILD_ROLE(outlivesOpenSsl) {
  {
    const Crypt crypt("secret");
    test::tellParent(std::to_string(crypt.encrypt("event").size()));
    OPENSSL_cleanup();
    test::tellParent(std::to_string(crypt.encrypt("event").size()));
    test::tellParent(std::to_string(Crypt("another").encrypt("event").size()));
  }
  // What can no longer be freed is not for the leak checker to find.
  std::_Exit(0);
}

TEST(CryptOpenSslTest, FailsWithoutACrashOnceTheHostHasCleanedOpenSslUp) {
  auto child = test::ChildProcess::playing("outlivesOpenSsl");
  for (const char* size : {"16", "0", "0"}) EXPECT_EQ(child.readLine(), size);
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace velmora
