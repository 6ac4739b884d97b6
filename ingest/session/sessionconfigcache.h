#pragma once

#include <string>
#include <system_error>

#include "service/config/sessionconfig.h"

namespace velmora {

// The session's configuration as the host has set it. It is kept apart from the session, so that
// the host can set it before there is one, and with it a log file. Thread-safe.

/// `Config::overwriteWith` on the cached configuration.
[[nodiscard]] std::error_code overwriteSessionConfig(const std::string& json);

/// The cached configuration. The log level is that of `VELMORA_CONFIG_RESERVED_LOG_LEVEL`, if that
/// variable is set.
service::config::session::Config getSessionConfig();

}  // namespace velmora
