#pragma once

#include <set>
#include <string>

#include "ingest/session/configkey.h"
#include "ingest/session/velmora.h"
#include "tests/support/ingestservice.h"

namespace velmora::test {

/// How an event is submitted: `{.auth = true}`.
struct Route {
  bool batch = true;
  bool auth = false;
};

/// Drives one ingest configuration through the C interface, as a host does, with numbered events.
/// Batches and retries follow each other within milliseconds. A step that gives no result throws if
/// the engine refuses it. Declare the `IngestService` first.
///
/// There is one session to a process, so nothing here undoes what a test has done to it.
class EngineHost {
 public:
  static constexpr char kProject[] = "test-project";
  static constexpr char kApiKey[] = "test-api-key";

  /// With a GUID of its own, whose folder is deleted with this object.
  EngineHost();
  /// With the GUID of another, as in a child process.
  explicit EngineHost(std::string configGuid);
  /// Stops the instance, if it runs.
  ~EngineHost();

  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  const std::string& configGuid() const { return configGuid_; }
  /// Stays as it is after a stop.
  IngestInstance* handle() const { return handle_; }

  void set(ConfigKey key, const std::string& value) const;
  void start(const char* commonData = nullptr, void (*onError)(int code) = nullptr);
  void stop() const;

  /// The engine's result. Any number of threads may submit, but not during a `start`.
  int submit(int number, Route route = {}) const;
  /// Submits the events from `first` to `last`, and gives their numbers.
  std::set<int> submitAll(int first, int last, Route route = {}) const;

 private:
  const std::string configGuid_;
  bool ownsFolder_ = false;
  IngestInstance* handle_ = nullptr;
};

/// Throws unless `result`, which `step` gave, is 0.
void requireSuccess(int result, const std::string& step);

/// An event that passes the built-in validation.
std::string numberedEvent(int number);

/// Of the numbered events among `events`.
std::set<int> numbersIn(const IngestService::Events& events);

/// The "data" of the engine's own events of one subtype, such as "init".
IngestService::Events metaEventsIn(const IngestService::Events& events, const std::string& subtype);

/// Waits until `service` has accepted all these events.
[[nodiscard]] bool delivered(const IngestService& service, const std::set<int>& numbers);

// Access tokens that `answerIdentityRequest` tells apart. Any other is that of a user who may be
// tracked.
inline constexpr char kOptedOutUser[] = "opted-out-user";
inline constexpr char kUserOfUnlistedType[] = "user-of-unlisted-type";
inline constexpr char kExpiredToken[] = "expired-token";

/// Plays the profile and the tracking-flag service. The id of a user is "id-of-" and their token.
Answer answerIdentityRequest(const http::Request& request);

}  // namespace velmora::test
