#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/standin/process.h"
#include "tests/support/tempdir.h"

namespace velmora::test {

inline constexpr char kIngestPath[] = "/ingest";

/// What the stand-in is told to answer. A batch is accepted only with a status from 200 to 299.
class Reply {
 public:
  Reply(int status) : fields_{{"status", status}} {}

  /// Closes the connection instead of answering. A client that had kept the connection from an
  /// earlier request may send the request again at once.
  static Reply dropped() { return Reply(0).with("fault", "drop"); }

  Reply withHeader(const std::string& name, const std::string& value) const;
  Reply withBody(const std::string& body) const { return with("body", body); }

  /// Held back until `StandIn::release`. Accepts nothing if the client has gone by then.
  Reply stalled() const { return with("fault", "stall"); }

  /// Closes the connection halfway through the body.
  Reply cutShort() const { return with("fault", "cut"); }

  friend void to_json(nlohmann::json& json, const Reply& answer) { json = answer.fields_; }

 private:
  Reply with(const char* field, const std::string& value) const;

  nlohmann::json fields_;
};

enum class Certificate { Valid, Untrusted, WrongName };

struct ReceivedRequest {
  std::string method;
  std::string url;
  std::string path;
  /// By lower-case name.
  std::map<std::string, std::string> headers;
  /// Unzipped, if it was sent zipped.
  std::string body;
  /// Of the answer; 0 for a dropped connection.
  int status;
};

/// The three web services, played by `scripts/standin.py`. From its construction on, every HTTP
/// request of this process and of its new children ends there, whatever the host name.
///
/// It changes the environment, so make it before anything starts a thread. Not thread-safe.
class StandIn {
 public:
  StandIn();

  /// Queues answers for the next requests to `path`.
  void answerNext(const std::vector<Reply>& answers, const std::string& path = kIngestPath);

  /// From now on the ingest service draws each answer that is not queued from `choices`.
  void answerAtRandom(std::uint32_t seed, const std::vector<Reply>& choices);
  void answerNormally() { answerAtRandom(0, {}); }

  /// Lets go the stalled answers to the requests that have arrived.
  void release();

  void present(Certificate certificate);

  /// Makes an access token known; any other is answered with 401.
  void addUser(const std::string& token, const nlohmann::json& profile,
               const std::string& trackingFlag = "Opt-in");

  /// The requests that arrived whole, oldest first: those to `path`, or all. A request is listed
  /// before it is answered.
  std::vector<ReceivedRequest> requests(std::string_view path = {});

  /// The events that the ingest service accepted, oldest first, repeats included. Cheap to poll;
  /// the next call adds to the same list.
  const std::vector<nlohmann::json>& events();

  /// `events`, and then the list starts anew: for a run that is too long to keep them all.
  std::vector<nlohmann::json> takeEvents();

 private:
  void command(const char* name, const nlohmann::json& arguments);

  TempDir folder_;
  StandInProcess process_;
  std::vector<ReceivedRequest> requests_;
  std::streamoff requestsRead_ = 0;
  std::vector<nlohmann::json> events_;
  std::streamoff eventsRead_ = 0;
};

}  // namespace velmora::test
