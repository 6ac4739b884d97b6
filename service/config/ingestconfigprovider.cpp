#include "service/config/ingestconfigprovider.h"

#include <utility>

#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "configprovider";

}  // namespace

IngestConfigProvider::IngestConfigProvider(const std::string& configGuid,
                                           FetchCallback fetchCallback,
                                           ChangedCallback changedCallback)
    : ConfigProvider(
          {kTag, "Update config for configGuid=" + configGuid, "configGuid=" + configGuid},
          [configGuid, fetch = std::move(fetchCallback)] { return fetch(configGuid); },
          std::move(changedCallback)) {}

IngestConfigProvider::~IngestConfigProvider() {
  VELMORA_LOG(Info, kTag) << "In ~IngestConfigProvider";
}

}  // namespace velmora
