#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"
#include "ingest/main/ingestclient.h"
#include "ingest/main/line.h"

namespace velmora {

/// Posts single events without storing them first. An event stays in its keeping until the service
/// has accepted it; one that the service has not goes to the store, and is sent with a batch.
class DirectPoster {
 public:
  /// Stores an event on the line, or throws.
  using Store = std::function<void(std::string payload)>;

  DirectPoster(const Line& line, TaskEngine& engine, Store store);

  /// For any thread.
  void post(std::string payload);

  /// To be called once the engine has stopped: stores every event that is still unanswered.
  void close();

 private:
  struct DirectPost {
    std::string payload;
    std::shared_ptr<transfer::RequestHandle> handle{};
  };

  void doDirectPost(std::uint64_t number);
  void onResponse(std::uint64_t number, const http::Response& response);
  DirectPost& find(std::uint64_t number);
  DirectPost take(std::uint64_t number);
  void storeInstead(std::string payload);

  const Line& line_;
  TaskEngine& engine_;
  const Store store_;
  const IngestClient client_{line_};

  /// Guards the two members below. The entries themselves belong to the engine's tasks.
  Mutex mutex_;
  std::uint64_t counter_ = 0;
  std::map<std::uint64_t, DirectPost> posts_;
};

}  // namespace velmora
