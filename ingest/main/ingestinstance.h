#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/types/core_types.h"
#include "ingest/event/metaevent.h"
#include "ingest/main/ingestcontext.h"
#include "ingest/main/pipelinestate.h"

namespace velmora {

class IngestInstance;

// Both run on a thread of the pool, and must not destroy the instance.
using IngestErrorCallback = void (*)(int code);
using FlushCallback = void (*)(IngestInstance* instance, int code, void* userData);

/// Takes, keeps and sends the events of one configuration GUID: a locked folder and the lines in
/// it. Thread-safe.
class IngestInstance {
 public:
  /// Waits for the requests in flight and stores the last meta events. What has not been sent
  /// stays in the folder, for a later instance.
  virtual ~IngestInstance() = default;

  virtual void addCommonAttribute(const std::string& key, const std::string& value) = 0;
  virtual void removeCommonAttribute(const std::string& key) = 0;

  /// Enriches an event and queues it, as the user's if `auth` is set. Throws if it is refused.
  /// `validate` is 0 for never, -1 for as configured, and anything else for always.
  virtual void submitEvent(std::string_view json, bool batch, bool auth, int validate,
                           std::string_view configOverride) = 0;

  /// Does nothing while meta events are disabled. Throws if the event is refused.
  virtual void submitMetaEvent(const MetaEvent& event) = 0;

  /// Sends what the meta, anon and auth lines hold. Without a callback it blocks, and throws the
  /// error of a line that failed.
  virtual void flush(FlushCallback callback, void* userData) = 0;

  /// Null withdraws the profile.
  virtual void setOkaProfile(std::shared_ptr<const service::oka::Profile> profile) = 0;
  virtual void setKvrProfile(const IngestContext::StringMap& profile) = 0;
  virtual void setSessionGuid(const std::string& sessionGuid) = 0;

  /// Sets the lines at once, bounded by the state of the network.
  virtual void changeState(PipelineState state, PipelineState authState) = 0;

  /// Has the states of the lines worked out anew, in the background.
  virtual void updateState() = 0;

  /// Passes `code` to the error callback, if there is one.
  virtual void reportError(int code) = 0;

  virtual const std::string& getConfigGuid() const = 0;
  virtual Consent getConsent() const = 0;
  virtual Environment getEnvironment() const = 0;
};

/// Starts an instance. `commonData` is a JSON object of strings that go into every event.
/// Throws if no folder can be locked or a store cannot be opened.
std::unique_ptr<IngestInstance> makeIngestInstance(IngestContext& context, std::string configGuid,
                                                   std::string_view commonData,
                                                   IngestErrorCallback errorCallback);

}  // namespace velmora
