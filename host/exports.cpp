#include <pexavelmora.h>

#include "core/types/core_types.h"
#include "core/types/errors.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/guid.h"
#include "host/eventcache.h"
#include "host/eventrecord.h"
#include "host/hoststate.h"
#include "host/http/callbacks.h"
#include "host/submission.h"
#include "ingest/event/eventvalidator.h"
#include "ingest/session/configkey.h"
#include "ingest/session/velmora.h"

namespace velmora::host {
namespace {

constexpr char kAccountTypeAllowList[] = R"(["type1"])";
constexpr char kDefaultContentId[] = "0";

constexpr bool same(int constant, auto enumerator) {
  return constant == static_cast<int>(enumerator);
}

// The public header stands alone, so it repeats the engine's numbers.
static_assert(same(PVResultOk, ErrorCode::none) && same(PVResultUnknown, ErrorCode::unknown) &&
              same(PVResultInvalidJson, ErrorCode::invalid_json) &&
              same(PVResultInvalidEventFormat, ErrorCode::invalid_event_format) &&
              same(PVResultInvalidArgument, ErrorCode::invalid_argument) &&
              same(PVResultInstanceNotFound, ErrorCode::ingest_instance_not_found) &&
              same(PVResultEventTooBig, ErrorCode::event_too_big) &&
              same(PVResultCacheLockError, ErrorCode::cache_lock_error) &&
              same(PVResultOptOut, ErrorCode::opt_out));
static_assert(same(PVEnvironmentProd, Environment::Prod) &&
              same(PVEnvironmentStage, Environment::Stage));
static_assert(same(PVSourceTypeHost, SourceType::Host) &&
              same(PVSourceTypeComponent, SourceType::Component));
static_assert(same(PVSourceCategoryDesktop, SourceCategory::Desktop) &&
              same(PVSourceCategoryMobile, SourceCategory::Mobile) &&
              same(PVSourceCategoryWeb, SourceCategory::Web) &&
              same(PVSourceCategoryService, SourceCategory::Service) &&
              same(PVSourceCategoryUnknown, SourceCategory::Unknown));
static_assert(same(PVConsentDefault, Consent::Default) && same(PVConsentTrue, Consent::True) &&
              same(PVConsentFalse, Consent::False));
static_assert(same(PVValidationAsConfigured, kValidateIfConfigured) &&
              same(PVValidationNever, kDoNotValidate));

int setConfig(const char* configGuid, ConfigKey key, const char* value) {
  return velmora_setConfig(configGuid, static_cast<int>(key), value);
}

void ignoreError(int /*code*/) {}

int initVelmoraSdk(const char* configGuid, int environment, const char* project, const char* apiKey,
                   int sourceType, int sourceCategory, int consent, bool sdkLog,
                   const std::string& commonData) {
  if (const int error =
          sdkLog ? velmora_init() : setConfig(configGuid, ConfigKey::LogLevel, "off")) {
    return error;
  }
  if (const int error =
          setConfig(configGuid, ConfigKey::AccountTypeAllowList, kAccountTypeAllowList)) {
    return error;
  }
  registerHttpCallbacksOnce();
  if (const int error = velmora_setIngestConfig(configGuid, environment, project, apiKey,
                                                sourceType, sourceCategory, consent)) {
    return error;
  }

  IngestInstance* instance = nullptr;
  const char* const data = commonData.empty() ? nullptr : commonData.c_str();
  if (const int error = velmora_ingest_start(configGuid, data, ignoreError, &instance)) {
    return error;
  }

  PVHostState& state = PVHostState::instance();
  state.setIngestInstance(instance);
  if (state.settings().hostLog) state.setCommonData(commonData);
  PVEventCache::closeAtExit();
  return PVResultOk;
}

}  // namespace
}  // namespace velmora::host

using namespace velmora;
using namespace velmora::host;

int PVInitPexaVelmora(const char* configGuid, int environment, const char* project,
                      const char* apiKey, int sourceType, int sourceCategory, int consent,
                      bool sdkLog, std::string commonData, int batch, int auth, int validate,
                      int hostLog, const char* logName) {
  if (!configGuid || !project || !apiKey) return PVResultInvalidArgument;
  return exceptionSafeWrapper<int>(PVResultUnknown, [&] {
    PVHostState::instance({batch, auth, validate, hostLog}).setLogName(orEmpty(logName));
    // Never moved from: its buffer is the host's, whose allocator may not be ours.
    return initVelmoraSdk(configGuid, environment, project, apiKey, sourceType, sourceCategory,
                          consent, sdkLog, commonData);
  });
}

int PVSetVelmoraOnline() {
  PVHostState& state = PVHostState::instance();
  if (const int error = velmora_online()) return error;
  exceptionSafeWrapper([&] {
    char guid[kGuidLength + 1] = {};
    if (velmora_getSession(guid) == PVResultOk) state.setSessionGuid(guid);
    if (state.settings().hostLog) state.writeToHostLog("Common Data: " + state.commonData());
  });
  return PVResultOk;
}

int PVSetVelmoraOffline() { return velmora_offline(); }

int PVSetAccessToken(const char* token) { return velmora_setAccessToken(token); }

int PVSetKVRProfile(const char* profile) { return velmora_setKvrProfile(profile); }

const char* PVGetVelmoraSessionGUID() { return PVHostState::instance().sessionGuid(); }

int PVSubmitEvent(PVEventData* record) { return submitRecord(record); }

int PVCreateNewCacheUsingGID(const char* workflow, const char* subcategory, const char* type,
                             const char* subtype, const char* contentId) {
  return exceptionSafeWrapper<int>(PVNoCachedEvent, [&] {
    return PVEventCache::instance()
        .create({orEmpty(workflow), orEmpty(subcategory), orEmpty(type), orEmpty(subtype),
                 contentId ? contentId : kDefaultContentId})
        .value_or(PVNoCachedEvent);
  });
}

void PVUpdateCustomColumnOfCachedEvent(int id, const char* key, const char* value) {
  exceptionSafeWrapper(
      [&] { PVEventCache::instance().updateCustomColumn(id, orEmpty(key), orEmpty(value)); });
}

void PVSubmitArchivedEvent(int id) {
  exceptionSafeWrapper([&] { PVEventCache::instance().submitArchived(id); });
}

int PVVelmoraIngestFlush() { return PVResultOk; }

int PVVelmoraIngestStop() { return PVResultOk; }

int PVExitVelmora() {
  exceptionSafeWrapper([] { PVEventCache::instance().closeAll(); });
  velmora_ingest_stop_v2(PVHostState::instance().ingestInstance());
  return velmora_exit();
}
