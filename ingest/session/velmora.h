#pragma once

// The engine's C interface. Any function may be called from any thread, and none throws: each
// gives 0 or a `velmora::ErrorCode`. Texts are UTF-8.
//
// The session ends by itself when the process exits. A call that needs it later still, from a
// thread or a destructor of the host, gives `precondition_failed`.

namespace velmora {
class IngestInstance;
}

extern "C" {

/// Creates the process-wide session. Every function that needs the session does so too.
int velmora_init();

/// Stops every instance and the session's background work. Starting an instance resumes it.
int velmora_exit();

int velmora_online();

/// Waits for the requests in flight.
int velmora_offline();

/// An empty token signs the user out.
int velmora_setAccessToken(const char* accessToken);

/// `kvrProfile` is a JSON object of strings.
int velmora_setKvrProfile(const char* kvrProfile);

/// `sessionGuid` must have room for 37 bytes.
int velmora_getSession(char* sessionGuid);

/// Sets one value, by the number of its `ConfigKey`, in the session's configuration or in that of
/// `configGuid`. A running instance sees its own values only at its next refresh.
int velmora_setConfig(const char* configGuid, int key, const char* value);

/// The numbers are values of the enumerations in "core/types/core_types.h".
int velmora_setIngestConfig(const char* configGuid, int environment, const char* project,
                            const char* apiKey, int sourceType, int sourceCategory, int consent);

/// Starts the instance for `configGuid`, or finds the one that runs. `commonData` is null or a JSON
/// object. `callback` may be null; it hears of failed identity requests, on a thread of the pool.
/// Of these functions it may call only `velmora_setAccessToken`.
int velmora_ingest_start(const char* configGuid, const char* commonData, void (*callback)(int code),
                         velmora::IngestInstance** pInstance);

/// `json` is the event, as a JSON object. `validate` is 0 for never, -1 for as configured, and
/// anything else for always.
int velmora_ingest_submitEvent(velmora::IngestInstance* instance, const char* json, int batch,
                               int auth, int validate);

/// The handle is no longer valid when this returns.
int velmora_ingest_stop_v2(velmora::IngestInstance* instance);

}  // extern "C"
