#include "ingest/main/directposter.h"

#include <utility>

#include "core/utils/exceptionhelper.h"

namespace velmora {
namespace {

using debug::Action;
using debug::Item;
using debug::Reason;

constexpr char kTag[] = "pipeline";

}  // namespace

DirectPoster::DirectPoster(const Line& line, TaskEngine& engine, Store store)
    : line_(line), engine_(engine), store_(std::move(store)) {}

void DirectPoster::post(std::string payload) {
  std::unique_lock lock(mutex_);
  const std::uint64_t number = ++counter_;
  posts_.emplace(number, DirectPost{std::move(payload)});
  lock.unlock();
  engine_.schedule([this, number] { doDirectPost(number); });
}

void DirectPoster::close() {
  std::unique_lock lock(mutex_);
  auto unanswered = std::exchange(posts_, {});
  lock.unlock();

  for (auto& entry : unanswered) {
    DirectPost& direct = entry.second;
    exceptionSafeWrapper([&] {
      if (!IngestClient::wasDelivered(direct.handle)) storeInstead(std::move(direct.payload));
    });
  }
}

void DirectPoster::doDirectPost(std::uint64_t number) {
  try {
    DirectPost& direct = find(number);
    direct.handle =
        client_.post(client_.buildIngestRequest({direct.payload}),
                     [this, number](const http::Response& response) {
                       engine_.schedule([this, number, response] { onResponse(number, response); });
                     });
  } catch (...) {
    currentExceptionToError(kTag, {VELMORA_HERE});
    storeInstead(take(number).payload);
  }
}

void DirectPoster::onResponse(std::uint64_t number, const http::Response& response) {
  DirectPost direct = take(number);
  client_.logHTTPResponse(response);
  line_.record(Item::Http, Action::Request, response.error ? Reason::Error : Reason::Success);
  if (response.error) {
    storeInstead(std::move(direct.payload));
  } else {
    line_.record(Item::Event, Action::Sent, Reason::Success);
  }
}

DirectPoster::DirectPost& DirectPoster::find(std::uint64_t number) {
  const std::lock_guard lock(mutex_);
  return posts_.at(number);
}

DirectPoster::DirectPost DirectPoster::take(std::uint64_t number) {
  const std::lock_guard lock(mutex_);
  DirectPost direct = std::move(posts_.at(number));
  posts_.erase(number);
  return direct;
}

void DirectPoster::storeInstead(std::string payload) {
  try {
    store_(std::move(payload));
  } catch (const std::system_error& error) {
    line_.record(Item::Event, Action::Discarded, debug::reasonForError(error.code()));
    throw;
  }
  line_.record(Item::Event, Action::Saved, Reason::Success);
}

}  // namespace velmora
