#pragma once

#include <pexavelmora.h>

#include <stdexcept>
#include <string>

#include "tests/e2e/platform.h"

namespace velmora::test {

/// The arguments of `PVInitPexaVelmora` that tests vary.
struct StartOptions {
  int environment = PVEnvironmentProd;
  int consent = PVConsentDefault;
  bool sdkLog = false;
  std::string commonData{};
  int batch = 1;
  int auth = 0;
  int validate = PVValidationAsConfigured;
  int hostLog = 0;
  const char* logName = nullptr;
};

/// The built library, loaded at run time, with its exports as members.
class Library {
  Module module_ = loadModule(VELMORA_LIBRARY);

  template <typename Function>
  Function* find(const char* name) const {
    const AnyFunction address = module_ ? findExport(module_, name) : nullptr;
    if (!address) throw std::runtime_error(std::string(name) + " is not in " VELMORA_LIBRARY);
    return reinterpret_cast<Function*>(address);
  }

 public:
#define VELMORA_IMPORT(name) decltype(::name)* const name = find<decltype(::name)>(#name)
  VELMORA_IMPORT(PVInitPexaVelmora);
  VELMORA_IMPORT(PVSetVelmoraOnline);
  VELMORA_IMPORT(PVSetVelmoraOffline);
  VELMORA_IMPORT(PVSetAccessToken);
  VELMORA_IMPORT(PVSetKVRProfile);
  VELMORA_IMPORT(PVGetVelmoraSessionGUID);
  VELMORA_IMPORT(PVSubmitEvent);
  VELMORA_IMPORT(PVCreateNewCacheUsingGID);
  VELMORA_IMPORT(PVUpdateCustomColumnOfCachedEvent);
  VELMORA_IMPORT(PVSubmitArchivedEvent);
  VELMORA_IMPORT(PVVelmoraIngestFlush);
  VELMORA_IMPORT(PVVelmoraIngestStop);
  VELMORA_IMPORT(PVExitVelmora);
#undef VELMORA_IMPORT

  int start(const std::string& configGuid, const StartOptions& options = {}) const {
    return PVInitPexaVelmora(configGuid.c_str(), options.environment, "the-project", "the-key",
                             PVSourceTypeHost, PVSourceCategoryDesktop, options.consent,
                             options.sdkLog, options.commonData, options.batch, options.auth,
                             options.validate, options.hostLog, options.logName);
  }

  /// A valid event. Tests tell their events apart by this label, which travels as the content id.
  static PVEventData event(const char* label) {
    return {.eventWorkflow = "Drawing",
            .eventSubcategory = "Canvas",
            .eventType = "click",
            .eventSubtype = "brush",
            .contentId = label};
  }

  int submit(const std::string& label) const {
    PVEventData record = event(label.c_str());
    return PVSubmitEvent(&record);
  }

  int cache(const char* label) const {
    return PVCreateNewCacheUsingGID("Drawing", "Canvas", "edit", "session", label);
  }

  /// Has the library go away as far as the system lets it. No export may be called afterwards.
  void unload() { module_.reset(); }
};

}  // namespace velmora::test
