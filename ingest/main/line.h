#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypt/crypt.h"
#include "core/filesystem/path.h"
#include "ingest/event/queue.h"
#include "ingest/main/pipelinecallbacks.h"
#include "ingest/main/pipelinecontext.h"
#include "ingest/main/pipelinestate.h"
#include "service/config/ingestconfigprovider.h"

namespace velmora {

/// What the parts of one pipeline share: its identity, its state and its store. Thread-safe once
/// the callbacks have been set.
struct Line {
  Line(PipelineContext& session, const IngestConfigProvider& configProvider,
       const Path& storeFolder, DiskWarningCallback onDiskWarning, std::string baseName,
       PipelineKind lineKind);

  /// The record that the store keeps for `payload`. Throws if the cipher fails.
  std::string encryptEvent(std::string payload) const;

  /// The events in records of the store. Throws if the cipher is out of order.
  BatchEvents readEvents(std::vector<std::string> records) const;

  void record(debug::Item item, debug::Action action, debug::Reason reason,
              std::uint64_t count = 1) const;

  PipelineContext& context;
  const IngestConfigProvider& provider;
  const PipelineKind kind;
  /// For the log: "main.meta_events.0.v1.<configGuid>".
  const std::string name;
  /// The name of the instance folder that holds the store.
  const std::string folderName;
  const Crypt crypt;
  const std::unique_ptr<Queue> store;

  std::atomic<PipelineState> state = PipelineState::SaveOnly;
  std::atomic<bool> paused = false;

  TransformCallback transformCallback;
  DebugCallback debugCallback;
  ErrorCallback errorCallback;
  EmptyCallback emptyCallback;

 private:
  bool isEncrypted() const;
  std::string doDecrypt(std::string_view record) const;
};

}  // namespace velmora
