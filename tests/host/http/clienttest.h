#pragma once

#include <gmock/gmock.h>

#include <string>
#include <utility>

#include "core/transfer/executorimpl.h"
#include "core/transfer/send.h"
#include "core/types/errors.h"
#include "host/http/callbacks.h"
#include "tests/support/standin/standin.h"

namespace velmora::host {

inline constexpr char kIngestUrl[] = "https://ingest.velmora.example/ingest";

/// Sends through the engine's transfer layer and the platform's own client.
inline http::Response perform(http::Request request) {
  // Comes before the send, which relies on the callbacks; repeated calls are expected, as each
  // request passes here.
  registerHttpCallbacksOnce();
  transfer::ExecutorImpl executor(transfer::TransferEngine::create());
  // Waits here, as the executor is a local and ends with this function.
  return transfer::send(executor, std::move(request))->wait();
}

inline http::Response post(std::string body = R"({"events":[{"id":1}]})") {
  return perform({.url = kIngestUrl,
                  .verb = http::Verb::Post,
                  .headers = {{"x-api-key", "key"}, {"content-type", "application/json"}},
                  .body = std::move(body)});
}

inline test::Reply redirect(int status, const std::string& location) {
  return test::Reply(status).withHeader("Location", location);
}

MATCHER(IsFailedSend, "") {
  *result_listener << "status " << arg.status << ", error " << arg.error;
  // Both must hold: a status of 0 means that no answer came, and the error tells this from a
  // response that was never filled in.
  return arg.status == 0 && arg.error == HttpErrorCode::unknown;
}

class HttpClientTest : public testing::Test {
 protected:
  test::StandIn service;
};

}  // namespace velmora::host
