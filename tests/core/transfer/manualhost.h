/*
 * Stands in for a host whose answers come only when a test asks for them. The constructor installs
 * the host callbacks and then creates the engine, which needs them to open its session. A send
 * stores the request's session and context in `taken`, runs `duringSend` and returns `sendResult`.
 * The test then calls the hooks of a stored entry to play the host's part.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/transfer/hook/callbacks.h"
#include "core/transfer/transferengine.h"
#include "core/types/errors.h"
#include "tests/support/logcapture.h"

namespace velmora::transfer {

/// An engine over an asynchronous host: it only takes requests, and the test calls their hooks.
class ManualHostTest : public testing::Test {
 protected:
  /// The hooks of one request.
  struct Hooks {
    void status(int code) const { velmora_http_onStatusLine(session, "1.1", code, "Why", context); }
    void body(std::uint64_t offset, std::string_view chunk) const {
      velmora_http_onResponseBody(session, offset, chunk.data(), chunk.size(), context);
    }
    void complete(HttpErrorCode code = HttpErrorCode::none, const char* message = "") const {
      velmora_http_onCompletion(session, static_cast<int>(code), message, context);
    }

    velmora_http_session session;
    void* context;
  };

  ManualHostTest() {
    current_ = this;
    // The callbacks capture nothing, so they find the fixture through `current_`. Its address
    // doubles as the session handle.
    velmora_http_setNewSessionCallback([]() -> velmora_http_session { return current_; });
    velmora_http_setDeleteSessionCallback([](velmora_http_session) { ++current_->closedSessions; });
    velmora_http_setSendRequestCallback(
        [](velmora_http_session session, int, const char*, int, void* context, std::uint32_t* id) {
          *id = current_->requestId;
          // Stored before `duringSend` runs, so `host()` already finds this request there.
          // `duringSend` gets a separate object, because a further send may reallocate `taken`.
          current_->taken.push_back({session, context});
          current_->duringSend({session, context});
          return static_cast<int>(current_->sendResult);
        });
    velmora_http_setCancelRequestCallback([](velmora_http_session, std::uint32_t id) {
      current_->cancelledIds.push_back(id);
      return static_cast<int>(current_->cancelResult);
    });
    engine = TransferEngine::create();
  }

  // The latest request. The reference is only good until the next send, so copy it to keep it
  // longer.
  const Hooks& host() const { return taken.back(); }

  std::uint32_t requestId = 42;
  HttpErrorCode sendResult = HttpErrorCode::none;
  HttpErrorCode cancelResult = HttpErrorCode::cancel_ignored;
  std::function<void(const Hooks&)> duringSend = [](const Hooks&) {};

  std::vector<Hooks> taken;
  std::vector<std::uint32_t> cancelledIds;
  int closedSessions = 0;

  test::LogCapture log;
  // Declared after the log and the counters, so it is released before them, while the delete
  // callback can still count.
  std::shared_ptr<TransferEngine> engine;

 private:
  static inline ManualHostTest* current_ = nullptr;
};

}  // namespace velmora::transfer
