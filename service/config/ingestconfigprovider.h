#pragma once

#include <functional>
#include <string>

#include "service/config/configprovider.h"
#include "service/config/ingestconfig.h"

namespace velmora {

/// The current configuration of one ingest instance.
class IngestConfigProvider : public ConfigProvider<service::config::ingest::Config> {
 public:
  using FetchCallback = std::function<Config(const std::string& configGuid)>;

  /// Fetches once, and throws what that throws.
  IngestConfigProvider(const std::string& configGuid, FetchCallback fetchCallback,
                       ChangedCallback changedCallback);
  ~IngestConfigProvider();
};

}  // namespace velmora
