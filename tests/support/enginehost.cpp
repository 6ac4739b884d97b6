/*
 * Takes one ingest configuration through the C interface and supplies both ends of a delivery
 * test: events that carry a number, and functions that find those numbers among the accepted
 * events. The constructor stores the configuration under configGuid_; start() fills the handle_
 * that submit() and stop() use, so it comes first. The set that submitAll() returns is in the form
 * that delivered() expects.
 */
#include "tests/support/enginehost.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/filesystem/filesystem.h"
#include "core/types/core_types.h"
#include "core/utils/guid.h"
#include "tests/support/waiting.h"

namespace velmora::test {
namespace {

constexpr char kNumberKey[] = "event.number";

}  // namespace

// The flag is set here alone, so an object that was given its GUID leaves the folder to whoever
// made it.
EngineHost::EngineHost() : EngineHost(generateGuid()) { ownsFolder_ = true; }

EngineHost::EngineHost(std::string configGuid) : configGuid_(std::move(configGuid)) {
  set(ConfigKey::RetryInterval, "[10]");
  requireSuccess(velmora_setIngestConfig(configGuid_.c_str(), static_cast<int>(Environment::Prod),
                                         kProject, kApiKey, static_cast<int>(SourceType::Host),
                                         static_cast<int>(SourceCategory::Desktop),
                                         static_cast<int>(Consent::Default)),
                 "velmora_setIngestConfig");
  set(ConfigKey::BatchInterval, "20");
  set(ConfigKey::PauseInterval, "20");
}

EngineHost::~EngineHost() {
  // stop() leaves handle_ set, so this may be a second stop; the result is ignored, since a
  // destructor must not throw. The instance stops before its folder goes.
  if (handle_) velmora_ingest_stop_v2(handle_);
  if (ownsFolder_) Filesystem::removeAll(Filesystem::getAppDataDirectory(false) / configGuid_);
}

void EngineHost::set(ConfigKey key, const std::string& value) const {
  requireSuccess(velmora_setConfig(configGuid_.c_str(), static_cast<int>(key), value.c_str()),
                 "velmora_setConfig");
}

void EngineHost::start(const char* commonData, void (*onError)(int code)) {
  requireSuccess(velmora_ingest_start(configGuid_.c_str(), commonData, onError, &handle_),
                 "velmora_ingest_start");
}

void EngineHost::stop() const {
  requireSuccess(velmora_ingest_stop_v2(handle_), "velmora_ingest_stop_v2");
}

int EngineHost::submit(int number, Route route) const {
  return velmora_ingest_submitEvent(handle_, numberedEvent(number).c_str(), route.batch, route.auth,
                                    -1);
}

// A refusal throws at once, with the earlier events already submitted. If first is above last, the
// set is empty.
std::set<int> EngineHost::submitAll(int first, int last, Route route) const {
  std::set<int> numbers;
  for (int number = first; number <= last; ++number) {
    requireSuccess(submit(number, route), "velmora_ingest_submitEvent");
    numbers.insert(number);
  }
  return numbers;
}

void requireSuccess(int result, const std::string& step) {
  if (result != 0) throw std::runtime_error(step + " gave " + std::to_string(result));
}

// The second raw string ends with the quote that opens the key, so 7 gives the tail
// "event.number":7}.
std::string numberedEvent(int number) {
  return R"({"event.workflow":"Editing","event.subcategory":"Document","event.type":"click",)"
         R"("event.subtype":"save",")" +
         std::string(kNumberKey) + "\":" + std::to_string(number) + '}';
}

std::set<int> numbersIn(const IngestService::Events& events) {
  std::set<int> numbers;
  for (const auto& event : events) {
    const auto& data = event.at("data");
    // Events without a number are skipped, and one delivered twice counts once.
    if (data.contains(kNumberKey)) numbers.insert(data[kNumberKey].get<int>());
  }
  return numbers;
}

IngestService::Events metaEventsIn(const IngestService::Events& events,
                                   const std::string& subtype) {
  IngestService::Events found;
  for (const auto& event : events) {
    const auto& data = event.at("data");
    if (!data.contains(kNumberKey) && data.value("event.subtype", "") == subtype) {
      found.push_back(data);
    }
  }
  return found;
}

bool delivered(const IngestService& service, const std::set<int>& numbers) {
  // Both sets are sorted, as std::ranges::includes needs. Extra numbers do not matter: {1, 2, 3}
  // accepted covers {1, 3}.
  return eventually([&] { return std::ranges::includes(numbersIn(service.accepted()), numbers); });
}

Answer answerIdentityRequest(const http::Request& request) {
  constexpr std::string_view kBearer = "Bearer ";
  const bool asksForProfile = request.url.ends_with("/oka/profile");
  // "Bearer abc" gives the token abc, and so the id "id-of-abc"; the tracking request carries its
  // token bare.
  const std::string token = asksForProfile
                                ? request.headers.at("Authorization").substr(kBearer.size())
                                : request.headers.at("Access-Token");
  if (token == kExpiredToken) return {401};

  nlohmann::json body;
  if (asksForProfile) {
    body["userId"] = "id-of-" + token;
    body["account_type"] = token == kUserOfUnlistedType ? "type9" : "type1";
  } else {
    body["tracking_flag"] = token == kOptedOutUser ? "Opt-out" : "Opt-in";
  }
  return {.body = body.dump()};
}

}  // namespace velmora::test
