/*
 * Runs one pipeline over a store in a temporary folder and a scripted service, and is itself the
 * context that the pipeline asks for its config and transfer engine. A test adjusts the public
 * settings, calls `open`, submits events and then reads the outcome from the service, the log, or
 * the counters that the debug callback fills. The folder lives as long as the fixture, so a second
 * `open` finds the events that the first one stored.
 */
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/transfer/transferengine.h"
#include "core/types/errors.h"
#include "ingest/main/pipeline.h"
#include "service/config/sessionconfigprovider.h"
#include "tests/support/ingestservice.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"
#include "tests/support/waiting.h"

namespace velmora::test {

/// One pipeline over a real store and the scripted service. Its events are `{"id":<number>}`,
/// three fill a batch, and the batch timer does not fire unless a test shortens it.
class PipelineTest : public testing::Test, public PipelineContext {
 protected:
  using Action = debug::Action;
  using Item = debug::Item;
  using Reason = debug::Reason;
  using enum PipelineState;
  using Ids = std::vector<int>;

  PipelineTest() {
    config.event.batchSize = 3;
    config.event.batchInterval = std::chrono::hours(1);
    // Repeats a failed post almost at once, so tests need not wait for it.
    sessionConfig.error.retryInterval = {std::chrono::milliseconds(1)};
    sessionConfig.log.level = LogLevel::Trace;
    transferEngine->start();
  }

  void TearDown() override {
    // The gate comes first, since closing waits for a post that is still held there. The pipeline
    // must go here and not in the destructor: the counters are declared after it and would be
    // destroyed first, while its debug callback could still write to them.
    gate.open();
    pipeline.reset();
  }

  /// Closes the pipeline, if it is open, and opens it with the configuration as it now stands.
  void open(PipelineState state, PipelineKind kind = PipelineKind::Anon) {
    // The old pipeline must be gone before the providers it refers to are replaced, and before
    // another one opens the same store.
    pipeline.reset();
    sessionProvider.emplace([this] { return sessionConfig; }, nullptr);
    provider.emplace(
        "guid", [this](const std::string&) { return config; }, nullptr);
    pipeline = std::make_unique<Pipeline>(*this, *provider, storeFolder(), nullptr, "main", kind);
    // Inserts the user behind the opening brace, so `{"id":1}` becomes `{"user":true,"id":1}`. The
    // event must therefore be an object that is not empty.
    pipeline->setTransformCallback([](std::string event, bool addUser) {
      return addUser ? event.insert(1, R"("user":true,)") : event;
    });
    pipeline->setDebugCallback([this](std::string_view, PipelineKind, Item item, Action action,
                                      Reason reason, std::uint64_t n) {
      const std::lock_guard lock(mutex_);
      counts_[{item, action, reason}] += n;
    });
    pipeline->setErrorCallback(onError);
    pipeline->setEmptyCallback([this] { ++emptyReports; });
    // Comes after the callbacks are set, since a change of state can already report an empty
    // store.
    pipeline->changeState(state);
  }

  // Does not depend on the kind, so events stored under one kind can be reopened under another.
  Path storeFolder() const { return folder.enginePath() / "0" / "events"; }

  static std::string event(int id) { return R"({"id":)" + std::to_string(id) + "}"; }

  void submit(const Ids& ids, bool batch = true) {
    for (const int id : ids) pipeline->submitEvent(event(id), batch);
  }

  static Ids idsOf(const IngestService::Events& events) {
    Ids ids;
    for (const auto& each : events) ids.push_back(each.at("id"));
    return ids;
  }

  Ids accepted() const { return idsOf(service.accepted()); }

  std::vector<Ids> posts() const {
    // One list for each post, which shows how events were batched: {1, 2, 3} in one list went out
    // together.
    std::vector<Ids> all;
    for (const auto& post : service.posts()) all.push_back(idsOf(post));
    return all;
  }

  /// Holds each post at the gate, and then answers it.
  void holdPosts(int status) {
    service.setHandler([this, status](const auto&) {
      gate.pass();
      return Answer{status};
    });
  }

  [[nodiscard]] bool drains() const {
    return eventually([this] { return pipeline->numEvents() == 0; });
  }

  [[nodiscard]] bool logs(std::string_view text, std::size_t times = 1) const {
    return eventually([&] { return log.count(text) >= times; });
  }

  /// Also waits until the batch in flight, and whatever else is queued, has been dealt with.
  std::error_code flush() {
    return waitForResult(pipeline->flush(), ErrorCode::timeout, "flush",
                         std::chrono::milliseconds(1));
  }

  // Gives 0 for a combination that was never reported, since the map adds a missing entry with
  // that value; this is why the method is not const.
  std::uint64_t counted(Item item, Action action, Reason reason) {
    const std::lock_guard lock(mutex_);
    return counts_[{item, action, reason}];
  }

  // Needs an earlier call of `open`, as the optional is empty until then.
  const SessionConfigProvider& getConfigProvider() const override { return *sessionProvider; }

  std::shared_ptr<transfer::TransferEngine> getTransferEngine() override {
    // Makes a post fail before any request exists, unlike a failure that the service answers with.
    if (transferEngineFails) throw makeVelmoraError(ErrorCode::http_callback_not_set);
    return transferEngine;
  }

  LogCapture log;
  TempDir folder;
  Gate gate;
  IngestService service;
  std::shared_ptr<transfer::TransferEngine> transferEngine = transfer::TransferEngine::create();
  std::atomic<bool> transferEngineFails = false;
  std::atomic<int> emptyReports = 0;
  // Read by `open`, so it has to be set before.
  ErrorCallback onError;

  service::config::ingest::Config config;
  service::config::session::Config sessionConfig;
  std::optional<SessionConfigProvider> sessionProvider;
  std::optional<IngestConfigProvider> provider;
  std::unique_ptr<Pipeline> pipeline;

 private:
  std::mutex mutex_;
  std::map<std::tuple<Item, Action, Reason>, std::uint64_t> counts_;
};

}  // namespace velmora::test
