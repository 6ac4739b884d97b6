#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/types/core_types.h"
#include "ingest/main/pipelinecontext.h"
#include "ingest/main/pipelinestate.h"
#include "service/config/ingestconfig.h"
#include "service/oka/profile.h"

namespace velmora {

/// What an ingest instance needs of the session, which outlives it. Called from any thread, also
/// while the session holds its table of instances exclusively: nothing here may wait for that.
class IngestContext : public PipelineContext {
 public:
  using StringMap = std::unordered_map<std::string, std::string>;

  /// The built-in configuration for a GUID that has none.
  virtual service::config::ingest::Config getIngestConfig(const std::string& configGuid) const = 0;

  virtual std::string getSessionGuid() const = 0;
  virtual StringMap getKvrProfile() const = 0;
  /// Null while the user's profile is not known.
  virtual std::shared_ptr<const service::oka::Profile> getOkaProfile() const = 0;

  /// What the latest instance of the source type "host" has published for those that follow.
  virtual StringMap getHostCommonAttributes() const = 0;
  virtual void setHostCommonAttributes(StringMap attributes) = 0;

  // The three bounds on the state of a line.

  virtual PipelineState getOnlineModeState() const = 0;
  virtual PipelineState getNetworkState() const = 0;
  /// Starts the identity requests whose answers it lacks. Never throws.
  virtual PipelineState getAuthState(Consent consent, Environment environment) = 0;

 protected:
  ~IngestContext() = default;
};

}  // namespace velmora
