#include "ingest/session/velmora.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/utils.h"
#include "core/logging/log.h"
#include "core/types/errors.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/guid.h"
#include "core/utils/lifetime.h"
#include "ingest/main/instancefolder.h"
#include "ingest/session/configkey.h"
#include "ingest/session/session.h"
#include "service/config/pathtojson.h"

/// Unless `condition` holds, logs `complaint` and ends the call with `code`.
#define VELMORA_REQUIRE(condition, code, complaint) \
  if (!(condition)) {                               \
    VELMORA_LOG(Error, kTag) << complaint;          \
    throw makeVelmoraError(ErrorCode::code);        \
  }                                                 \
  static_cast<void>(0)

using namespace velmora;

namespace {

constexpr char kTag[] = "api";
constexpr char kHidden[] = "***";

/// The frame of every function.
template <typename Body>
int enterEngine(const Body& body) noexcept {
  const WorkScope working;
  return exceptionToVelmoraError(body);
}

bool isGiven(const char* text) { return text && *text; }

bool isConfigGuid(const char* text) { return text && isValidConfigGuid(text); }

/// A line break would end the header that carries the text, and begin one of the caller's choice.
bool fitsInHeader(std::string_view text) { return text.find_first_of("\r\n") == text.npos; }

/// The value may be JSON, with its line breaks escaped: the key that it stands for counts too.
bool isSafeApiKeyValue(std::string_view path, std::string_view value) {
  service::config::ingest::Config trial;
  return fitsInHeader(value) && !trial.overwriteWith(service::config::pathToJson(path, value)) &&
         fitsInHeader(trial.setup.apiKey);
}

}  // namespace

int velmora_init() {
  return enterEngine([] {
    VELMORA_LOG_SCOPE(Info, kTag, "init");
    Session::instance();
  });
}

int velmora_exit() {
  return enterEngine([] {
    VELMORA_LOG_SCOPE(Info, kTag, "exit");
    if (Session* const session = Session::existing()) session->shutdown();
  });
}

int velmora_online() {
  return enterEngine([] {
    VELMORA_LOG_SCOPE(Info, kTag, "online");
    Session::instance().online();
  });
}

int velmora_offline() {
  return enterEngine([] {
    VELMORA_LOG_SCOPE(Info, kTag, "offline");
    Session::instance().offline();
  });
}

int velmora_setAccessToken(const char* accessToken) {
  return enterEngine([&] {
    VELMORA_REQUIRE(accessToken, invalid_argument, "setAccessToken: accessToken=(nullptr)");
    VELMORA_REQUIRE(fitsInHeader(accessToken), invalid_argument,
                    "setAccessToken: accessToken holds a line break");

    VELMORA_LOG_SCOPE(Info, kTag, "setAccessToken");
    Session::instance().setAccessToken(accessToken);
  });
}

int velmora_setKvrProfile(const char* kvrProfile) {
  return enterEngine([&] {
    VELMORA_REQUIRE(kvrProfile, invalid_argument, "setKvrProfile: kvrProfile=(nullptr)");

    VELMORA_LOG_SCOPE(Info, kTag, "setKvrProfile");
    Session::instance().setKvrProfile(kvrProfile);
  });
}

int velmora_getSession(char* sessionGuid) {
  return enterEngine([&] {
    VELMORA_REQUIRE(sessionGuid, invalid_argument, "getSession: sessionGuid=(nullptr)");

    VELMORA_LOG_SCOPE(Info, kTag, "getSession");
    const std::size_t length = Session::instance().getSessionGuid().copy(sessionGuid, kGuidLength);
    sessionGuid[length] = '\0';
    VELMORA_LOG(Info, kTag) << "getSession: returns guid=" << sessionGuid;
  });
}

int velmora_setConfig(const char* configGuid, int key, const char* value) {
  return enterEngine([&] {
    VELMORA_REQUIRE(isGiven(value), invalid_argument, "setConfig: value=" << value);
    const ConfigTarget* const target = findConfigTarget(ConfigKey{key});
    if (!target) {
      VELMORA_LOG(Warn, kTag) << "unknown config key=" << key;
      throw makeVelmoraError(ErrorCode::invalid_argument);
    }
    const bool isSessionWide = target->scope == ConfigScope::Session || !isGiven(configGuid);
    const bool isApiKey = ConfigKey{key} == ConfigKey::ApiKey;
    VELMORA_REQUIRE(isSessionWide || isConfigGuid(configGuid), invalid_argument,
                    "setConfig: configGuid=" << configGuid);
    VELMORA_REQUIRE(!isApiKey || isSafeApiKeyValue(target->path, value), invalid_argument,
                    "setConfig: apiKey holds a line break");

    VELMORA_LOG_SCOPE(Info, kTag,
                      "setConfig: for configGuid=" << configGuid << " key=" << key << " ("
                                                   << target->path
                                                   << ") value=" << (isApiKey ? kHidden : value));
    if (isSessionWide) {
      Session::setSessionConfig(target->path, value);
    } else {
      Session::instance().setConfig(configGuid, target->path, value);
    }
  });
}

int velmora_setIngestConfig(const char* configGuid, int environment, const char* project,
                            const char* apiKey, int sourceType, int sourceCategory, int consent) {
  return enterEngine([&] {
    VELMORA_REQUIRE(isConfigGuid(configGuid), invalid_argument,
                    "setIngestConfig: configGuid=" << configGuid);
    VELMORA_REQUIRE(isGiven(project), invalid_argument, "setIngestConfig: project=" << project);
    VELMORA_REQUIRE(isGiven(apiKey), invalid_argument, "setIngestConfig: apiKey=" << apiKey);
    VELMORA_REQUIRE(fitsInHeader(apiKey), invalid_argument,
                    "setIngestConfig: apiKey holds a line break");

    VELMORA_LOG_SCOPE(Info, kTag,
                      "setIngestConfig: configGuid=" << configGuid << " project=" << project
                                                     << " apiKey=" << kHidden);
    Session::instance().setIngestConfig(configGuid,
                                        {.project = project,
                                         .apiKey = apiKey,
                                         .environment = Environment{environment},
                                         .sourceType = SourceType{sourceType},
                                         .sourceCategory = SourceCategory{sourceCategory},
                                         .consent = Consent{consent}});
  });
}

int velmora_ingest_start(const char* configGuid, const char* commonData, void (*callback)(int code),
                         IngestInstance** pInstance) {
  return enterEngine([&] {
    VELMORA_REQUIRE(isConfigGuid(configGuid), invalid_argument,
                    "ingest start for config=" << configGuid);
    VELMORA_REQUIRE(pInstance, invalid_argument, "ingest start for pInstance=nullptr");
    VELMORA_REQUIRE(!commonData || validJSON(commonData), invalid_json,
                    "ingest start for commonData=" << commonData);

    VELMORA_LOG_SCOPE(Info, kTag, "ingest start for config=" << configGuid);
    *pInstance =
        Session::instance().startIngest(configGuid, commonData ? commonData : "{}", callback);
  });
}

int velmora_ingest_submitEvent(IngestInstance* instance, const char* json, int batch, int auth,
                               int validate) {
  return enterEngine([&] {
    VELMORA_REQUIRE(instance, invalid_argument, "submitEvent for instance=(nullptr)");
    VELMORA_REQUIRE(json, invalid_argument, "submitEvent with json=(nullptr)");

    VELMORA_LOG_SCOPE(Info, kTag,
                      "submitEvent for instance=" << instance << " json=" << json
                                                  << " batch=" << batch << " auth=" << auth
                                                  << " validate=" << validate);
    Session::instance().submitEvent(instance, json, batch != 0, auth != 0, validate);
  });
}

int velmora_ingest_stop_v2(IngestInstance* instance) {
  return enterEngine([&] {
    VELMORA_REQUIRE(instance, invalid_argument, "stop for instance=" << instance);

    VELMORA_LOG_SCOPE(Info, kTag, "stop for instance=" << instance);
    Session::instance().stopIngest(instance, nullptr, nullptr);
  });
}
