/*
 * Unpacks each post that the transport hands over, records its events and picks an answer: first
 * from the queue, then from the handler, else the default 200. The answer decides whether the
 * events also count as accepted. The tests' threads and the sending threads share these lists
 * under mutex_, and the getters return copies.
 */
#include "tests/support/ingestservice.h"

#define ZLIB_CONST
#include <zlib.h>

#include <stdexcept>
#include <utility>

#include "core/utils/scopeexit.h"

namespace velmora::test {

std::string gunzip(std::string_view data) {
  constexpr int kGzipOnly = MAX_WBITS + 16;
  z_stream stream{};
  inflateInit2(&stream, kGzipOnly);
  const ScopeExit end([&] { inflateEnd(&stream); });
  stream.next_in = reinterpret_cast<const Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());

  std::string plain;
  int result = Z_OK;
  // Each round empties one chunk: 20000 plain bytes come as 16384 and 3616. Truncated input ends
  // the loop too, because inflate then gives Z_BUF_ERROR.
  while (result == Z_OK) {
    char chunk[16384];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    plain.append(chunk, sizeof chunk - stream.avail_out);
  }
  // Bytes left over after the end of the stream are refused as well.
  if (result != Z_STREAM_END || stream.avail_in != 0) throw std::runtime_error("not a gzip stream");
  return plain;
}

// transport_ is the last member, so it is destroyed first and waits for running calls while the
// mutex and the lists still exist.
IngestService::IngestService(ScriptedTransport::Handler other)
    : transport_([this, other = std::move(other)](const http::Request& request) {
        if (request.verb == http::Verb::Post) return answerPost(request);
        return other ? other(request) : Answer{404};
      }) {}

void IngestService::answerNext(const std::vector<Answer>& answers) {
  const std::lock_guard lock(mutex_);
  next_.insert(next_.end(), answers.begin(), answers.end());
}

void IngestService::setHandler(Handler handler) {
  const std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void IngestService::answerWith(Answer answer) {
  setHandler([answer = std::move(answer)](const Events&) { return answer; });
}

std::vector<IngestService::Events> IngestService::posts() const {
  const std::lock_guard lock(mutex_);
  return posts_;
}

IngestService::Events IngestService::accepted() const {
  const std::lock_guard lock(mutex_);
  return accepted_;
}

Answer IngestService::answerPost(const http::Request& request) {
  const auto events = nlohmann::json::parse(gunzip(request.body)).at("events").get<Events>();

  Answer answer;
  std::unique_lock lock(mutex_);
  posts_.push_back(events);
  if (!next_.empty()) {
    answer = next_.front();
    next_.pop_front();
  } else if (const Handler handler = handler_) {
    // The handler is a copy, so setHandler() can replace the original while this call blocks.
    lock.unlock();
    answer = handler(events);
    lock.lock();
  }

  // The division keeps the hundreds: 204 gives 2 and is accepted, 302 gives 3 and is not.
  if (answer.sendError == HttpErrorCode::none && answer.status / 100 == 2) {
    accepted_.insert(accepted_.end(), events.begin(), events.end());
  }
  return answer;
}

}  // namespace velmora::test
