#include "ingest/session/onlinemode.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/transfer/executorimpl.h"
#include "core/transfer/hook/callbacks.h"
#include "core/transfer/send.h"
#include "tests/support/scriptedtransport.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

class OnlineModeTest : public testing::Test {
 protected:
  bool carriesARequest(OnlineMode& mode) {
    const std::size_t before = transport.requestCount();
    transfer::ExecutorImpl executor(mode.getTransferEngine());
    const auto handle = transfer::send(executor, {"https://example.invalid/", http::Verb::Get});
    return transport.requestCount() > before;
  }

  test::ScriptedTransport transport;
};

TEST_F(OnlineModeTest, TheEngineFollowsTheFlagAlsoIfThatChangesWhileItIsCreated) {
  static test::Gate* opening = nullptr;
  velmora_http_setNewSessionCallback([]() -> velmora_http_session {
    opening->pass();
    return opening;
  });

  for (const bool online : {true, false}) {
    SCOPED_TRACE(online);
    test::Gate gate;
    opening = &gate;
    OnlineMode mode({});
    const auto switchTo = [&](bool wanted) { wanted ? mode.online() : mode.offline(); };

    switchTo(!online);
    std::thread firstUser([&] { mode.getTransferEngine(); });
    EXPECT_TRUE(gate.reached());
    switchTo(online);
    gate.open();
    firstUser.join();
    EXPECT_EQ(carriesARequest(mode), online);

    switchTo(!online);
    EXPECT_EQ(carriesARequest(mode), !online);
  }
}

TEST_F(OnlineModeTest, TriesAgainAfterTheHostRefusedASession) {
  static int calls = 0;
  velmora_http_setNewSessionCallback(
      []() -> velmora_http_session { return ++calls == 1 ? nullptr : &calls; });
  OnlineMode mode({});
  mode.online();

  EXPECT_THROW(mode.getTransferEngine(), std::system_error);
  EXPECT_TRUE(carriesARequest(mode));
  EXPECT_TRUE(carriesARequest(mode));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace velmora
