#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/http/headers.h"
#include "core/http/request.h"
#include "core/types/errors.h"

namespace velmora::test {

/// What a `ScriptedTransport` makes of a request: `{503}`, `{.body = "{}"}`.
struct Answer {
  int status = 200;
  /// Passed on whatever the status.
  http::Headers headers{};
  std::string body{};
  /// If set, the send callback gives this and no response is reported.
  HttpErrorCode sendError = HttpErrorCode::none;

  /// As when the server cannot be reached.
  static Answer failedSend() { return {.sendError = HttpErrorCode::unknown}; }
};

/// Plays the host of the HTTP callbacks: runs each request to its end on the thread that sends it,
/// and ignores cancellations. Thread-safe. There is one at a time.
///
/// The callbacks stay registered when it goes, and fail every later send. Until a handler is set,
/// each request is answered with 200.
class ScriptedTransport {
 public:
  /// Called without any lock, so it may block, and may run on several threads at once.
  using Handler = std::function<Answer(const http::Request&)>;

  explicit ScriptedTransport(Handler handler = {});

  /// Waits for the handlers that are running: open their gates first, and declare whatever they
  /// use before the transport.
  ~ScriptedTransport();

  ScriptedTransport(const ScriptedTransport&) = delete;
  ScriptedTransport& operator=(const ScriptedTransport&) = delete;

  /// A call of the previous handler that is under way runs on.
  void setHandler(Handler handler);

  /// Gives every request from now on the same answer.
  void answerWith(Answer answer);

  /// Oldest first. A request is listed before its handler is called.
  std::vector<http::Request> requests() const;
  std::size_t requestCount() const;

 private:
  struct Script;

  std::unique_ptr<Script> script_;
};

}  // namespace velmora::test
