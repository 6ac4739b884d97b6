#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scriptedtransport.h"

namespace velmora::test {

/// Throws unless `data` is one complete gzip stream.
std::string gunzip(std::string_view data);

/// The ingest service behind the HTTP callbacks. It unpacks every post, and keeps the events of
/// those that it answers with 2xx. Thread-safe. There is one at a time.
class IngestService {
 public:
  using Events = std::vector<nlohmann::json>;
  /// Called without any lock, so it may block.
  using Handler = std::function<Answer(const Events& posted)>;

  /// `other` answers what is not a post: the identity requests.
  explicit IngestService(ScriptedTransport::Handler other = {});

  /// Answers the next posts, one each, ahead of the handler.
  void answerNext(const std::vector<Answer>& answers);
  /// Without a handler, the answer is 200.
  void setHandler(Handler handler);
  void answerWith(Answer answer);

  /// The events of each post, whatever its answer. A post is listed before it is answered.
  std::vector<Events> posts() const;
  /// In the order of arrival, repeats included.
  Events accepted() const;
  std::vector<http::Request> requests() const { return transport_.requests(); }

 private:
  Answer answerPost(const http::Request& request);

  mutable std::mutex mutex_;  // Guards the four members below.
  std::deque<Answer> next_;
  Handler handler_;
  std::vector<Events> posts_;
  Events accepted_;

  ScriptedTransport transport_;
};

}  // namespace velmora::test
