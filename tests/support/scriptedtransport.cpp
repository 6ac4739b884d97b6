/*
 * Registers C callbacks that turn each send into a request, pass it to the current transport's
 * handler and report the answer back before the send returns. The callbacks reach the transport
 * only through the shared stage, whose current pointer is null while there is none. One mutex
 * guards that pointer and the script's members, but is released while a handler runs. A count of
 * running handlers lets the destructor wait for them.
 */
#include "tests/support/scriptedtransport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/transfer/hook/callbacks.h"
#include "core/utils/lifetime.h"
#include "core/utils/scopeexit.h"

namespace velmora::test {
namespace {

constexpr std::uint32_t kMaxHeaders = 64;
constexpr std::size_t kChunkSize = 1024;

http::Request readRequest(velmora_http_session session, int verb, const char* url, void* context) {
  http::Request request{url, verb == VELMORA_HTTP_POST ? http::Verb::Post : http::Verb::Get};

  // The records start uninitialised; only the first count of them are read.
  const auto records = std::make_unique_for_overwrite<velmora_http_header[]>(kMaxHeaders);
  std::uint32_t count = 0;
  velmora_http_onRequestHeaders(session, records.get(), kMaxHeaders, &count, context);
  for (std::uint32_t i = 0; i < count; ++i) {
    request.headers.emplace(records[i].name, records[i].value);
  }

  std::uint64_t length = 0;
  velmora_http_onRequestBodyLength(session, &length, context);
  // The bytes received so far are the next offset: if each chunk is filled, 2500 bytes are asked
  // for at 0, 1024 and 2048. A size of 0 ends the loop even if the stated length was not reached.
  while (request.body.size() < length) {
    std::array<char, kChunkSize> chunk;
    std::uint64_t size = 0;
    velmora_http_onRequestBody(session, request.body.size(), chunk.data(), &size, chunk.size(),
                               context);
    if (size == 0) break;
    request.body.append(chunk.data(), static_cast<std::size_t>(size));
  }
  return request;
}

// Status comes first and completion last; headers and body are left out when empty. The pairs only
// point into the answer, which must outlive the calls.
void reportResponse(velmora_http_session session, const Answer& answer, void* context) {
  velmora_http_onStatusLine(session, "", answer.status, "", context);

  std::vector<velmora_http_header_pair> pairs;
  for (const auto& [name, value] : answer.headers) pairs.push_back({name.c_str(), value.c_str()});
  if (!pairs.empty()) {
    velmora_http_onResponseHeaders(session, pairs.data(), static_cast<std::uint32_t>(pairs.size()),
                                   context);
  }
  if (!answer.body.empty()) {
    velmora_http_onResponseBody(session, 0, answer.body.data(), answer.body.size(), context);
  }
  velmora_http_onCompletion(session, 0, "", context);
}

}  // namespace

struct ScriptedTransport::Script {
  /// What the callbacks know of the transport, which they outlive.
  struct Stage {
    /// Guards `current` and the members of every script.
    std::mutex mutex;
    // Notified after each decrement of runningHandlers, for the destructor that waits for 0.
    std::condition_variable handlerReturned;
    Script* current = nullptr;
  };

  static Stage& stage() {
    static Immortal<Stage> stage;
    return *stage;
  }

  static Answer answer(const http::Request& request);
  static int sendRequest(velmora_http_session session, int verb, const char* url, int flag,
                         void* context, std::uint32_t* requestId);

  std::shared_ptr<const Handler> handler;
  std::vector<http::Request> requests;
  int runningHandlers = 0;
};

Answer ScriptedTransport::Script::answer(const http::Request& request) {
  std::unique_lock lock(stage().mutex);
  Script* const script = stage().current;
  if (!script) return Answer::failedSend();

  script->requests.push_back(request);
  // Counted before the lock is released, so the destructor cannot free the script while the
  // handler runs.
  ++script->runningHandlers;
  const ScopeExit leave([&] {
    lock.lock();
    --script->runningHandlers;
    stage().handlerReturned.notify_all();
  });
  // This copy keeps the handler alive if setHandler() replaces it meanwhile. Declared after leave,
  // it is released before the count drops.
  const auto handler = script->handler;
  lock.unlock();

  try {
    // An empty handler gives the default answer, 200. A standard exception becomes a test failure
    // and a failed send instead of leaving through the C callback.
    return *handler ? (*handler)(request) : Answer();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "The handler for " << request.url << " threw: " << error.what();
    return Answer::failedSend();
  }
}

int ScriptedTransport::Script::sendRequest(velmora_http_session session, int verb, const char* url,
                                           int /*flag*/, void* context, std::uint32_t* requestId) {
  // Atomic because several threads may send at once; the first id is 1.
  static constinit std::atomic<std::uint32_t> lastId = 0;
  *requestId = ++lastId;

  const Answer reply = answer(readRequest(session, verb, url, context));
  if (reply.sendError == HttpErrorCode::none) reportResponse(session, reply, context);
  return static_cast<int>(reply.sendError);
}

ScriptedTransport::ScriptedTransport(Handler handler) : script_(std::make_unique<Script>()) {
  // Set before the script is published, since answer() dereferences the handler pointer without a
  // check.
  setHandler(std::move(handler));
  {
    const std::lock_guard lock(Script::stage().mutex);
    // The throw leaves the existing transport in place: this object's destructor does not run.
    if (Script::stage().current) throw std::logic_error("there is a ScriptedTransport already");
    Script::stage().current = script_.get();
  }
  // The session is just the stage's address, passed along and never looked into here, so there is
  // nothing to delete.
  velmora_http_setNewSessionCallback([]() -> velmora_http_session { return &Script::stage(); });
  velmora_http_setDeleteSessionCallback([](velmora_http_session) {});
  velmora_http_setSendRequestCallback(Script::sendRequest);
  velmora_http_setCancelRequestCallback([](velmora_http_session, std::uint32_t) {
    return static_cast<int>(HttpErrorCode::cancel_ignored);
  });
}

ScriptedTransport::~ScriptedTransport() {
  std::unique_lock lock(Script::stage().mutex);
  // Cleared first, so that later sends fail and the count can only fall. The wait releases the
  // mutex, which returning handlers need to lower the count.
  Script::stage().current = nullptr;
  Script::stage().handlerReturned.wait(lock, [this] { return script_->runningHandlers == 0; });
}

void ScriptedTransport::setHandler(Handler handler) {
  auto shared = std::make_shared<const Handler>(std::move(handler));
  const std::lock_guard lock(Script::stage().mutex);
  // After the swap, shared holds the old handler and is destroyed after the lock, so the handler's
  // captures are not destroyed under the mutex.
  script_->handler.swap(shared);
}

void ScriptedTransport::answerWith(Answer answer) {
  setHandler([answer = std::move(answer)](const http::Request&) { return answer; });
}

std::vector<http::Request> ScriptedTransport::requests() const {
  const std::lock_guard lock(Script::stage().mutex);
  return script_->requests;
}

std::size_t ScriptedTransport::requestCount() const {
  const std::lock_guard lock(Script::stage().mutex);
  return script_->requests.size();
}

}  // namespace velmora::test
