#pragma once

#include <string>

// Velmora records the usage events of an application, keeps them on disk and delivers them.
//
// Texts are UTF-8 and end in a NUL. They stay the caller's: the library copies what it keeps.
// No function throws. Any of them may be called from any thread, also at the same time, but not
// from `DllMain`, a signal handler or a forked child. An `int` result is a `PVResult`, unless the
// function says otherwise.
//
// The host must use the same C++ standard library as the library, since `PVInitPexaVelmora` takes
// a `std::string`.

/// Take any other number for a failure too.
enum PVResult : int {
  PVResultOk = 0,
  /// Such as a text that is not UTF-8, or a disk that refuses the event.
  PVResultUnknown = 1,
  PVResultInvalidJson = 2,
  /// The event breaks a validation rule; see `PVEventData`.
  PVResultInvalidEventFormat = 3,
  PVResultInvalidArgument = 4,
  /// The library has been shut down.
  PVResultInstanceNotFound = 14,
  PVResultEventTooBig = 15,
  /// No folder for the events could be made and locked.
  PVResultCacheLockError = 16,
  /// The signed-in user is not to be tracked.
  PVResultOptOut = 22,
};

enum PVEnvironment : int { PVEnvironmentProd = 0, PVEnvironmentStage = 1 };

/// Whether the events are those of the application itself or of one of its parts.
enum PVSourceType : int { PVSourceTypeHost = 0, PVSourceTypeComponent = 1 };

enum PVSourceCategory : int {
  PVSourceCategoryDesktop = 0,
  PVSourceCategoryMobile = 1,
  PVSourceCategoryWeb = 2,
  PVSourceCategoryService = 3,
  PVSourceCategoryUnknown = 4,
};

/// Whether the signed-in user may be tracked. Anonymous events do not depend on it.
enum PVConsent : int {
  /// As the user's account and tracking flag say.
  PVConsentDefault = 0,
  PVConsentTrue = 1,
  PVConsentFalse = 2,
};

enum PVValidation : int {
  /// Validates, unless the library's configuration has been changed.
  PVValidationAsConfigured = -1,
  PVValidationNever = 0,
  PVValidationAlways = 1,
};

/// What `PVCreateNewCacheUsingGID` gives in place of an id.
enum : int { PVNoCachedEvent = -1 };

/// Expands to `FIELD(member, key)` for each field of `PVEventData`, in their order: the member's
/// name, and the key under which its text is delivered.
#define PV_EVENT_FIELDS(FIELD)                          \
  FIELD(eventWorkflow, "event.workflow")                \
  FIELD(eventCategory, "event.category")                \
  FIELD(eventSubcategory, "event.subcategory")          \
  FIELD(eventType, "event.type")                        \
  FIELD(eventSubtype, "event.subtype")                  \
  FIELD(eventGuid, "event.guid")                        \
  FIELD(eventCollDts, "event.coll_dts")                 \
  FIELD(eventContextGuid, "event.context_guid")         \
  FIELD(eventContextSequence, "event.context_sequence") \
  FIELD(eventDtsStart, "event.dts_start")               \
  FIELD(eventDtsEnd, "event.dts_end")                   \
  FIELD(eventUserGuid, "event.user_guid")               \
  FIELD(eventOffline, "event.offline")                  \
  FIELD(eventIp, "event.ip")                            \
  FIELD(eventUserAgent, "event.user_agent")             \
  FIELD(eventLanguage, "event.language")                \
  FIELD(eventDeviceGuid, "event.device_guid")           \
  FIELD(eventSessionGuid, "event.session_guid")         \
  FIELD(eventErrorCode, "event.error_code")             \
  FIELD(eventErrorType, "event.error_type")             \
  FIELD(eventErrorDesc, "event.error_desc")             \
  FIELD(eventCloudId, "event.cloud_id")                 \
  FIELD(eventCount, "event.count")                      \
  FIELD(eventValue, "event.value")                      \
  FIELD(eventPagename, "event.pagename")                \
  FIELD(eventPloqGuid, "event.ploq_guid")               \
  FIELD(eventBuild, "event.build")                      \
  FIELD(eventUrl, "event.url")                          \
  FIELD(eventReferrer, "event.referrer")                \
  FIELD(eventIdp, "event.idp")                          \
  FIELD(eventOrgGuid, "event.org_guid")                 \
  FIELD(sourceClientId, "source.client_id")             \
  FIELD(sourceName, "source.name")                      \
  FIELD(sourceVersion, "source.version")                \
  FIELD(sourcePlatform, "source.platform")              \
  FIELD(sourceDevice, "source.device")                  \
  FIELD(sourceOsVersion, "source.os_version")           \
  FIELD(sourceAppStoreId, "source.app_store_id")        \
  FIELD(contentId, "content.id")                        \
  FIELD(contentName, "content.name")                    \
  FIELD(contentType, "content.type")                    \
  FIELD(contentSize, "content.size")                    \
  FIELD(contentExtension, "content.extension")          \
  FIELD(contentMimetype, "content.mimetype")            \
  FIELD(contentCategory, "content.category")            \
  FIELD(contentStatus, "content.status")                \
  FIELD(contentAction, "content.action")                \
  FIELD(contentAuthor, "content.author")                \
  FIELD(uiViewType, "ui.view_type")                     \
  FIELD(uiSearchKeyword, "ui.search_keyword")           \
  FIELD(uiFilter, "ui.filter")                          \
  FIELD(uiSortOrder, "ui.sort_order")                   \
  FIELD(uiSequence, "ui.sequence")                      \
  FIELD(envFwName, "env.fw.name")                       \
  FIELD(envFwVersion, "env.fw.version")                 \
  FIELD(envComName, "env.com.name")                     \
  FIELD(envComVersion, "env.com.version")               \
  FIELD(envSvcName, "env.svc.name")                     \
  FIELD(envSvcVersion, "env.svc.version")               \
  FIELD(envApiName, "env.api.name")                     \
  FIELD(envApiVersion, "env.api.version")               \
  FIELD(consumerClientId, "consumer.client_id")         \
  FIELD(consumerName, "consumer.name")                  \
  FIELD(consumerVersion, "consumer.version")            \
  FIELD(consumerPlatform, "consumer.platform")          \
  FIELD(consumerDevice, "consumer.device")              \
  FIELD(consumerOsVersion, "consumer.os_version")       \
  FIELD(consumerAppStoreId, "consumer.app_store_id")    \
  FIELD(userServiceCode, "user.service_code")           \
  FIELD(userServiceLevel, "user.service_level")         \
  FIELD(userServiceStatus, "user.service_status")       \
  FIELD(trnNumber, "trn.number")                        \
  FIELD(trnProduct, "trn.product")                      \
  FIELD(trnQuantity, "trn.quantity")                    \
  FIELD(trnAmount, "trn.amount")                        \
  FIELD(expRequestGuid, "exp.request_guid")             \
  FIELD(expResponseGuid, "exp.response_guid")           \
  FIELD(expSurfaceId, "exp.surface_id")                 \
  FIELD(expCampaignId, "exp.campaign_id")               \
  FIELD(expVariationId, "exp.variation_id")             \
  FIELD(expActionBlockId, "exp.action_block_id")        \
  FIELD(expContainerId, "exp.container_id")             \
  FIELD(expTreatmentId, "exp.treatment_id")             \
  FIELD(expControlGroupId, "exp.control_group_id")      \
  FIELD(expExperienceId, "exp.experience_id")           \
  FIELD(contextGuid, "context.guid")                    \
  FIELD(contextInit, "context.init")                    \
  FIELD(contextParams, "context.params")                \
  FIELD(modelId, "model.id")                            \
  FIELD(modelName, "model.name")                        \
  FIELD(modelType, "model.type")                        \
  FIELD(modelCategory, "model.category")                \
  FIELD(modelScore, "model.score")                      \
  FIELD(modelStatus, "model.status")                    \
  FIELD(modelAction, "model.action")                    \
  FIELD(modelAuthor, "model.author")                    \
  FIELD(modelVersion, "model.version")                  \
  FIELD(modelMetadata, "model.metadata")                \
  FIELD(customColumns, "custom.xx.xxx")                 \
  FIELD(eventConnection, "event.connection")            \
  FIELD(entityOka, "entity.oka")                        \
  FIELD(entityKvr, "entity.kvr")                        \
  FIELD(entityDevice, "entity.device")                  \
  FIELD(entityEnv, "entity.env")                        \
  FIELD(entitySource, "entity.source")                  \
  FIELD(entityConfigGuid, "entity.config.guid")         \
  FIELD(entityDatasdkVersion, "entity.datasdk.version")

/// An event. Each field is delivered as a JSON string; one that is null or empty is left out.
///
/// Four fields name the event, and are delivered even when empty: `eventWorkflow`,
/// `eventSubcategory`, `eventType` and `eventSubtype`. Validation wants every word of the
/// subcategory to start with one of A-Z, the type to consist of a-z, and the subtype of a-z, 0-9
/// and "-"; none of these three may then be empty.
///
/// `eventCategory` is "DESKTOP" unless given. Validation allows "WEB", "MOBILE", "SERVICE" and
/// "UNKNOWN" beside that.
/// `eventContextSequence` is the next number of the process, from 1, unless given.
/// `customColumns` is the text of a JSON object.
struct PVEventData {
#define PV_DECLARE_FIELD(member, key) const char* member = nullptr;
  PV_EVENT_FIELDS(PV_DECLARE_FIELD)
#undef PV_DECLARE_FIELD
};

#pragma GCC visibility push(default)
extern "C" {

/// Starts the library, offline. A second call with the same `configGuid` finds it running.
///
/// - `configGuid` names the folder in which events wait, so it must be fit for a file name. A later
///   run with the same one delivers what this run leaves behind.
/// - `environment`, `sourceType`, `sourceCategory`, `consent`: see the enumerations above.
/// - `project` and `apiKey` are those of the ingest service.
/// - `sdkLog`: whether the engine writes its log files. Once off, they stay off.
/// - `commonData` is empty, or a JSON object of strings that every event is to carry.
/// - `batch`: unless 0, an event is stored and sent with others. With 0, an event that can be sent
///   at once is, and is stored only if that fails.
/// - `auth`: unless 0, events are those of the signed-in user. They wait for `PVSetAccessToken`,
///   carry the user's profile, and are refused and discarded if the user is not to be tracked.
/// - `validate` is a `PVValidation`.
/// - `hostLog`: unless 0, accepted events are also written, in clear, to a file in the folder
///   "PexaVelmoraLogs" of the temporary folder. `logName`, which may be null, is part of its name.
///
/// The four settings `batch`, `auth`, `validate` and `hostLog` take effect only if this is the
/// first function called. Otherwise they may stay 1, 0, -1 and 0 until the process ends.
///
/// Gives `PVResultInvalidArgument` for a missing `configGuid`, `project` or `apiKey`, a GUID that
/// is no file name and a key with a line break; `PVResultInvalidJson` if `commonData` is no object;
/// and `PVResultCacheLockError`.
int PVInitPexaVelmora(const char* configGuid, int environment, const char* project,
                      const char* apiKey, int sourceType, int sourceCategory, int consent,
                      bool sdkLog, std::string commonData, int batch, int auth, int validate,
                      int hostLog, const char* logName);

/// Lets the library use the network. Stored events then go out whenever there are 50 of them, and
/// otherwise every 30 seconds.
int PVSetVelmoraOnline();

/// Ends the use of the network; events are still taken and stored. Waits for requests in flight.
int PVSetVelmoraOffline();

/// Signs a user in or, with an empty token, out. Gives `PVResultInvalidArgument` for null, and for
/// a token with a line break.
int PVSetAccessToken(const char* token);

/// `profile` is a JSON object of strings, delivered with the events of the signed-in user. Gives
/// `PVResultInvalidArgument` for null, and `PVResultInvalidJson`.
int PVSetKVRProfile(const char* profile);

/// The GUID that the events of this process carry, or an empty text before the first
/// `PVSetVelmoraOnline`; never null. The text is the library's, and stays as it is for as long as
/// the library is loaded.
const char* PVGetVelmoraSessionGUID();

/// Takes an event, without waiting for the network. After `PVResultOk` a batched event is on disk.
///
/// Writes into the record: those of the four names that are null become empty texts. So threads
/// may share a record only if none of them is null.
///
/// Gives `PVResultInvalidArgument` for a null record, for one whose four names are all empty, and
/// before `PVInitPexaVelmora`; `PVResultInstanceNotFound` after `PVExitVelmora`; and
/// `PVResultInvalidEventFormat`, `PVResultEventTooBig`, `PVResultOptOut` or `PVResultUnknown` for
/// an event that it refuses.
int PVSubmitEvent(PVEventData* record);

/// Opens an event that is submitted later: by `PVSubmitArchivedEvent`, by `PVExitVelmora`, or when
/// the process exits. Until then it is in memory only. Null names count as empty, and a null
/// `contentId` as "0".
///
/// Gives the event's id, which is positive; `PVNoCachedEvent` if the four names are all empty, and
/// after `PVExitVelmora`.
int PVCreateNewCacheUsingGID(const char* workflow, const char* subcategory, const char* type,
                             const char* subtype, const char* contentId);

/// Sets one of the `customColumns` of a cached event. A null text counts as empty. An unknown id
/// and an empty key are ignored.
void PVUpdateCustomColumnOfCachedEvent(int id, const char* key, const char* value);

/// Submits a cached event and forgets it, even if it is refused. An unknown id is ignored.
void PVSubmitArchivedEvent(int id);

/// Does nothing, and gives `PVResultOk`.
int PVVelmoraIngestFlush();

/// Does nothing, and gives `PVResultOk`.
int PVVelmoraIngestStop();

/// Submits the events that are still cached, waits for the events in flight and shuts the library
/// down. What has not been delivered stays on disk for the next run. The host may then unload the
/// library. A look-up of the signed-in user may still go on, unless the host has gone offline.
///
/// A process may also end without this call, and loses no stored event by that. But Windows then
/// ends the other threads wherever they stand, which can cost events that are only in memory: the
/// cached ones, and unbatched ones on their way.
int PVExitVelmora();

}  // extern "C"
#pragma GCC visibility pop
