#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/utils/mutex.h"
#include "ingest/event/eventvalidator.h"
#include "service/config/ingestconfigprovider.h"
#include "service/oka/profile.h"

namespace velmora {

/// What all events of one ingest instance have in common, and the builder of their payloads.
/// Thread-safe.
class EventPreset {
 public:
  using StringMap = std::unordered_map<std::string, std::string>;

  /// Reads the project, the environment, the source category and the description of the machine,
  /// once and for all. `provider` must outlive the preset.
  explicit EventPreset(const IngestConfigProvider& provider);

  /// The event as it is stored: the ingest identification, the time, the members of
  /// `configOverride`, and under "data" our attributes with those of `data` merged over them.
  /// Malformed UTF-8 is replaced, here and in the profiles: the service would refuse its batch.
  ///
  /// Throws `ErrorCode::invalid_json` unless `data` is a JSON object within `kMaxEventDepth`, and
  /// whatever the validator throws; `validate` is its mode.
  std::string getEventPayload(std::string_view data, int validate,
                              std::string_view configOverride = {}) const;

  /// Given `addUser`, merges the user's profiles into the "data" of a payload. This is left until
  /// the event is sent, so that no identity is ever stored.
  std::string addUserEntities(std::string event, bool addUser) const;

  /// An empty `guid` changes nothing.
  void setSessionGuid(const std::string& guid);

  void setOkaProfile(const service::oka::Profile& profile);
  void clearOkaProfile();
  void setKvrProfile(const StringMap& profile);

  /// The new value wins over an earlier one.
  void addCommonAttribute(const std::string& key, const std::string& value);

  /// An earlier value wins over the new one.
  void addCommonAttributes(const StringMap& attributes);

  void removeCommonAttribute(const std::string& key);

 private:
  class Attributes;

  void initIngestAttributes(const service::config::ingest::IngestSetup& setup);
  void initSourceAttributes(const service::config::ingest::IngestSetup& setup);

  // Both require mutex_.
  void rebuildPreset();
  void rebuildUserEntities();

  void setUserEntity(std::string& entity, std::string json);

  template <typename Shared>
  Shared snapshot(const Shared& shared) const {
    const std::lock_guard lock(mutex_);
    return shared;
  }

  // These do not change after construction.
  const EventValidator validator_;
  std::shared_ptr<const Attributes> ingestAttributes_;
  std::string deviceAndSourceEntities_;

  /// Guards all that follows. Events hold it only to take one of the two snapshots.
  mutable Mutex mutex_;
  std::string sourceAttributes_;
  StringMap commonAttributes_;
  std::shared_ptr<const Attributes> mergedPreset_;
  std::string okaEntity_ = "{}";
  std::string kvrEntity_ = "{}";
  /// Both entities, inside "data".
  std::shared_ptr<const std::string> userEntities_;
};

}  // namespace velmora
