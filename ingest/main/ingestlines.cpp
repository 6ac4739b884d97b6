#include "ingest/main/ingestlines.h"

#include <chrono>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"
#include "ingest/main/instancefolder.h"

namespace velmora {
namespace {

using debug::Action;
using debug::Reason;

constexpr char kTag[] = "ingestinstance";
constexpr std::chrono::milliseconds kFlushPollPeriod{50};

Pipeline openLine(PipelineContext& context, const IngestConfigProvider& provider,
                  const Path& instanceFolder, const LineCallbacks& callbacks, PipelineKind kind) {
  return {context, provider, eventsFolder(instanceFolder, kind), callbacks.diskWarning,
          "main",  kind};
}

/// A store's name holds that of its folder.
PipelineKind kindOfStore(const std::string& name) {
  for (const PipelineKind kind : kPipelineKinds) {
    if (name.find(eventsFolder({}, kind).getFileName()) != std::string::npos) return kind;
  }
  return PipelineKind::Meta;
}

/// Gives false if the line will never take the record, and throws if it may do so later.
bool resubmit(Pipeline& line, const std::string& record) {
  try {
    line.submitEvent(record, true);
    return true;
  } catch (const std::system_error& error) {
    if (error.code() != ErrorCode::event_too_big && error.code() != ErrorCode::opt_out) throw;
    VELMORA_LOG(Warn, kTag) << "Drop refused event: kind=" << pipelineKindToString(line.kind())
                            << " error=" << error.code().message();
    return false;
  }
}

}  // namespace

IngestLines::IngestLines(PipelineContext& context, const IngestConfigProvider& provider,
                         const EventPreset& preset, TaskEngine& engine, const Path& instanceFolder,
                         bool isComponent, ErrorHandler handleError)
    : provider_(provider),
      preset_(preset),
      engine_(engine),
      isComponent_(isComponent),
      handleError_(std::move(handleError)),
      statistics_(instanceFolder.getFileName()),
      meta_(openLine(context, provider, instanceFolder, callbacks_, PipelineKind::Meta)),
      authInvalid_(
          openLine(context, provider, instanceFolder, callbacks_, PipelineKind::AuthInvalid)),
      auth_(openLine(context, provider, instanceFolder, callbacks_, PipelineKind::Auth)),
      anonInvalid_(
          openLine(context, provider, instanceFolder, callbacks_, PipelineKind::AnonInvalid)),
      anon_(openLine(context, provider, instanceFolder, callbacks_, PipelineKind::Anon)) {
  for (Pipeline* line : {&meta_, &authInvalid_, &auth_, &anonInvalid_, &anon_}) {
    callbacks_.attachTo(*line);
  }
}

void IngestLines::submitEvent(std::string_view json, bool batch, bool auth, int validate,
                              std::string_view configOverride) {
  submitEventInPipeline(auth ? auth_ : anon_, json, batch, validate, configOverride);
}

void IngestLines::submitMetaEvent(const MetaEvent& event) {
  if (!provider_.getConfig()->event.metaEventEnabled) return;
  submitEventInPipeline(meta_, event.json, true, kValidateIfConfigured, "{}");
}

void IngestLines::changeState(PipelineState state, PipelineState authState) {
  auth_.changeState(authState);
  anon_.changeState(state);
  meta_.changeState(state);
}

void IngestLines::setPaused(bool paused) {
  for (Pipeline* line : {&meta_, &auth_, &anon_}) line->setPaused(paused);
}

std::error_code IngestLines::flush() {
  VELMORA_LOG_SCOPE(Info, kTag, "flush task");
  const std::pair<const char*, PendingResult> flushes[] = {
      {"meta-flush", meta_.flush()}, {"anon-flush", anon_.flush()}, {"auth-flush", auth_.flush()}};

  std::error_code result;
  for (const auto& [name, pending] : flushes) {
    if (const auto error = waitForResult(pending, ErrorCode::timeout, name, kFlushPollPeriod)) {
      result = error;
    }
  }
  return result;
}

debug::CacheStatistics IngestLines::countStoredEvents() const {
  return debug::CacheStatistics(statistics_.name(),
                                {meta_.numEvents(), authInvalid_.numEvents(), auth_.numEvents(),
                                 anonInvalid_.numEvents(), anon_.numEvents()});
}

LineCallbacks IngestLines::bindCallbacks() {
  return {
      .diskWarning = std::bind_front(&IngestLines::onDiskWarning, this),
      .transform = std::bind_front(&EventPreset::addUserEntities, &preset_),
      .authError = std::bind_front(&IngestLines::onErrorFromAuthLine, this),
      .anonError = std::bind_front(&IngestLines::onErrorFromAnonLine, this),
      .debug = std::bind_front(&debug::CacheStatistics::record, &statistics_),
  };
}

void IngestLines::submitEventInPipeline(Pipeline& line, std::string_view json, bool batch,
                                        int validate, std::string_view configOverride) {
  const PipelineKind kind = line.kind();
  VELMORA_LOG(Info, kTag) << "submit batch=" << batch << " kind=" << pipelineKindToString(kind)
                          << " validate=" << validate << " json=" << json;
  try {
    line.submitEvent(preset_.getEventPayload(json, validate, configOverride), batch);
  } catch (const std::system_error& error) {
    recordEvents(kind, Action::Rejected, debug::reasonForError(error.code()));
    throw;
  }
  recordEvents(kind, Action::Saved, Reason::Success);
}

void IngestLines::onErrorFromAuthLine(std::error_code error, BatchEvents& events) {
  takeBack(auth_, authInvalid_, error, events);
}

void IngestLines::onErrorFromAnonLine(std::error_code error, BatchEvents& events) {
  takeBack(anon_, anonInvalid_, error, events);
}

void IngestLines::takeBack(Pipeline& line, Pipeline& invalidLine, std::error_code error,
                           BatchEvents& events) {
  engine_.schedule([this, error] { handleError_(error); });
  auto& [valid, invalid] = events;
  VELMORA_LOG(Error, kTag) << "Resubmitting " << valid.size() << " valid events and "
                           << invalid.size() << " invalid events at the back of "
                           << pipelineKindToString(line.kind())
                           << "(_invalid) queues: error=" << error.message();

  for (; !valid.empty(); valid.pop_front()) resubmit(line, valid.front());
  if (invalid.empty()) return;

  exceptionSafeWrapper([&] {
    submitMetaEvent(
        createLifecycleWarningEvent(isComponent_, "warn", "decrypt", events.invalid.size()));
  });
  for (; !invalid.empty(); invalid.pop_front()) {
    if (resubmit(invalidLine, invalid.front())) {
      recordEvents(invalidLine.kind(), Action::Saved, Reason::Success);
    }
  }
}

void IngestLines::onDiskWarning(const std::string& source, const std::string& reason,
                                std::uint64_t count, std::uint64_t folderSize) {
  // The store that calls holds its lock, and may be that of the meta line.
  engine_.schedule([this, event = createDiskWarningEvent(source, reason, count, folderSize)] {
    submitMetaEvent(event);
  });
  recordEvents(kindOfStore(source), Action::Discarded, Reason::FileSize, count);
}

void IngestLines::recordEvents(PipelineKind kind, Action action, Reason reason,
                               std::uint64_t count) {
  statistics_.record(statistics_.name(), kind, debug::Item::Event, action, reason, count);
}

}  // namespace velmora
