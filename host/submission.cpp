#include "host/submission.h"

#include "core/utils/exceptionhelper.h"
#include "host/eventrecord.h"
#include "host/hoststate.h"
#include "ingest/session/velmora.h"

namespace velmora::host {

int submitRecord(PVEventData* record) noexcept {
  const PVHostState& state = PVHostState::instance();
  if (!record) return PVResultInvalidArgument;
  fillMissingNames(*record);
  if (!hasName(*record)) return PVResultInvalidArgument;

  return exceptionSafeWrapper<int>(PVResultUnknown, [&] {
    const HostSettings& settings = state.settings();
    const std::string json = toEventJson(*record);
    const int result = velmora_ingest_submitEvent(state.ingestInstance(), json.c_str(),
                                                  settings.batch, settings.auth, settings.validate);
    if (result == PVResultOk && settings.hostLog) {
      // The engine has the event, whatever becomes of its echo.
      exceptionSafeWrapper([&] { state.writeToHostLog(formatEventForLog(json)); });
    }
    return result;
  });
}

}  // namespace velmora::host
