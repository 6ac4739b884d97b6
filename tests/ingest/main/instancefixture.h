#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/crypt/crypt.h"
#include "core/transfer/transferengine.h"
#include "core/utils/guid.h"
#include "ingest/event/queue.h"
#include "ingest/main/ingestinstance.h"
#include "ingest/main/instancefolder.h"
#include "service/config/sessionconfigprovider.h"
#include "tests/support/ingestservice.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora::test {

/// Plays the session to one instance, over real stores and the scripted service. It begins
/// offline, with a user who may be tracked. Events are told apart by an "id", three fill a batch,
/// and no timer fires unless a test shortens it.
class InstanceFixture : public testing::Test, public IngestContext {
 protected:
  using Ids = std::vector<int>;
  using Events = IngestService::Events;
  using Records = std::vector<std::string>;
  /// Of the meta, anon and auth lines.
  using States = std::array<PipelineState, 3>;

  static constexpr auto kOff = PipelineState::Off;
  static constexpr auto kSaveOnly = PipelineState::SaveOnly;
  static constexpr auto kOn = PipelineState::On;

  InstanceFixture() {
    config.event.batchSize = 3;
    config.event.batchInterval = std::chrono::hours(1);
    config.event.pauseInterval = std::chrono::hours(1);
    transferEngine_->start();
  }

  void TearDown() override {
    gate.open();
    instance.reset();
    Filesystem::removeAll(layout.getParent());
  }

  /// Stops the instance, if there is one, and starts another.
  void start(std::string_view commonData = "{}", IngestErrorCallback onError = nullptr) {
    instance.reset();
    log.clear();
    awaitUpdate([&] { instance = makeIngestInstance(*this, configGuid, commonData, onError); });
  }

  /// Changes what the session knows, and waits for the lines to follow.
  void change(PipelineState onlineState, PipelineState authState = kOn) {
    online = onlineState;
    auth = authState;
    awaitUpdate([this] { instance->updateState(); });
    ASSERT_TRUE(reaches({onlineState, onlineState, std::min(onlineState, authState)}));
  }

  /// Waits until the state update that `trigger` asks for has read its last input.
  void awaitUpdate(const std::function<void()>& trigger) {
    const int before = networkQueries;
    trigger();
    ASSERT_TRUE(eventually([&] { return networkQueries > before; }));
  }

  [[nodiscard]] bool reaches(const States& states) const {
    return eventually([&] {
      return States{stateOf("meta"), stateOf("anon"), stateOf("auth")} == states;
    });
  }

  PipelineState stateOf(const std::string& kind) const {
    PipelineState state = kSaveOnly;
    for (const std::string& line : log.lines()) {
      if (line.find("Change state: name=main." + kind + "_events") == std::string::npos) continue;
      state = line.ends_with("=On") ? kOn : line.ends_with("=Off") ? kOff : kSaveOnly;
    }
    return state;
  }

  [[nodiscard]] bool logs(std::string_view text, std::size_t times = 1) const {
    return eventually([&] { return log.count(text) >= times; });
  }

  void submit(const Ids& ids, PipelineKind kind = PipelineKind::Anon) {
    for (const int id : ids) {
      instance->submitEvent(nlohmann::json{{"id", id}}.dump(), true, isAuth(kind), -1, "{}");
    }
  }

  static std::string payload(int id) { return nlohmann::json{{"data", {{"id", id}}}}.dump(); }

  /// Leaves out the meta events.
  static Ids idsOf(const Events& events) {
    Ids ids;
    for (const auto& event : events) {
      if (event.at("data").contains("id")) ids.push_back(event["data"]["id"]);
    }
    return ids;
  }

  Ids accepted() const { return idsOf(service.accepted()); }

  /// Waits until the service has each of `ids`, in any order and however often.
  [[nodiscard]] bool delivers(const Ids& ids) const {
    return eventually([&] { return testing::Value(accepted(), testing::IsSupersetOf(ids)); });
  }

  /// The "data" of the first event with that subtype; null if there is none.
  static nlohmann::json withSubtype(const Events& events, const std::string& subtype) {
    for (const auto& event : events) {
      if (event.at("data").value("event.subtype", "") == subtype) return event["data"];
    }
    return nullptr;
  }

  // These reach into stores that nobody has open.

  void leaveRecords(const std::string& folder, PipelineKind kind, const Records& records) const {
    const auto store = openStore(folder, kind);
    for (const std::string& record : records) store->push(record);
  }

  void leave(const std::string& folder, PipelineKind kind, const Ids& ids) const {
    for (const int id : ids) {
      leaveRecords(folder, kind,
                   {holdsInvalidRecords(kind) ? payload(id) : crypt_.encrypt(payload(id))});
    }
  }

  Records recordsIn(const std::string& folder, PipelineKind kind) const {
    const auto store = openStore(folder, kind);
    return store->peek(store->balance());
  }

  Events eventsIn(const std::string& folder, PipelineKind kind) const {
    Events events;
    for (const std::string& record : recordsIn(folder, kind)) {
      events.push_back(nlohmann::json::parse(crypt_.decrypt(record)));
    }
    return events;
  }

  /// Stops the instance, and gives the counters of its last heartbeat by folder.
  nlohmann::json stopAndCount() {
    instance.reset();
    return withSubtype(eventsIn("0", PipelineKind::Meta), "app")["entity.debug"]["cache"];
  }

  const SessionConfigProvider& getConfigProvider() const override { return sessionProvider_; }
  std::shared_ptr<transfer::TransferEngine> getTransferEngine() override { return transferEngine_; }
  service::config::ingest::Config getIngestConfig(const std::string&) const override {
    return config;
  }
  std::string getSessionGuid() const override { return "session-1"; }
  StringMap getKvrProfile() const override { return {{"plan", "basic"}}; }
  std::shared_ptr<const service::oka::Profile> getOkaProfile() const override { return profile; }
  StringMap getHostCommonAttributes() const override { return hostAttributes; }
  void setHostCommonAttributes(StringMap attributes) override { hostAttributes = attributes; }
  PipelineState getOnlineModeState() const override { return online; }
  PipelineState getNetworkState() const override {
    const PipelineState state = network;
    ++networkQueries;
    return state;
  }
  PipelineState getAuthState(Consent consent, Environment) override {
    if (onAuthQuery) onAuthQuery();
    return consent == Consent::False ? kOff : auth.load();
  }

  LogCapture log;
  Gate gate;
  IngestService service;
  const std::string configGuid = generateGuid();
  const Path layout = Filesystem::getAppDataDirectory(false) / configGuid / "v1";

  // To be changed only while no instance runs.
  service::config::ingest::Config config;
  std::shared_ptr<const service::oka::Profile> profile;
  StringMap hostAttributes;
  std::function<void()> onAuthQuery;

  std::atomic<PipelineState> online = kSaveOnly;
  std::atomic<PipelineState> network = kOn;
  std::atomic<PipelineState> auth = kOn;
  mutable std::atomic<int> networkQueries = 0;

  std::unique_ptr<IngestInstance> instance;

 private:
  static service::config::session::Config quickRetries() {
    service::config::session::Config session;
    session.error.retryInterval = {std::chrono::milliseconds(1)};
    return session;
  }

  std::unique_ptr<Queue> openStore(const std::string& folder, PipelineKind kind) const {
    return makeEventStore(eventsFolder(layout / folder, kind), nullptr, "test",
                          {1 << 20, 1 << 30, std::chrono::days(1)});
  }

  const Crypt crypt_{config.security.encryptionPassphrase};
  const SessionConfigProvider sessionProvider_{quickRetries, nullptr};
  const std::shared_ptr<transfer::TransferEngine> transferEngine_ =
      transfer::TransferEngine::create();
};

}  // namespace velmora::test
