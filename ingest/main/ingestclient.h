#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/http/request.h"
#include "core/http/response.h"
#include "core/transfer/requesthandle.h"
#include "core/transfer/send.h"
#include "ingest/main/line.h"

namespace velmora {

/// One line's exchanges with the ingest service.
///
/// Only a 2xx status delivers: every other response that it gives out carries an error.
class IngestClient {
 public:
  explicit IngestClient(const Line& line) : line_(line) {}

  /// The request that carries `events`. Throws if the line has no transform callback.
  http::Request buildIngestRequest(const std::deque<std::string>& events) const;

  /// `handler` hears the outcome on any thread, perhaps before this returns.
  [[nodiscard]] std::shared_ptr<transfer::RequestHandle> post(
      http::Request request, transfer::ResponseHandler handler) const;

  /// Blocks until the response is there.
  http::Response doPost(http::Request request) const;

  void logHTTPResponse(const http::Response& response) const;

  /// Ends a post, if there is one, and tells whether the service had accepted it by then.
  static bool wasDelivered(const std::shared_ptr<transfer::RequestHandle>& post);

 private:
  std::vector<std::string> transformEvents(const std::deque<std::string>& events) const;
  std::string doBatch(const std::vector<std::string>& events) const;

  const Line& line_;
};

}  // namespace velmora
