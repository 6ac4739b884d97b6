#pragma once

#include <string_view>

#include "core/logging/logger.h"

namespace velmora {

/// A logger that makes one line of each message:
///
///     2023-08-16T10:11:12.345678Z: t=1a2c: info: api: End init (velmora_init.velmora.cpp.43)
class FormattedLogger : public Logger {
 public:
  using Logger::Logger;

  void log(LogLevel level, const char* tag, const SourceSite& site,
           std::string_view message) override;

 protected:
  /// Receives the finished line, without a line end, on the thread that logs.
  virtual void write(LogLevel level, const char* tag, std::string_view line) = 0;
};

/// What follows the last slash of `path` or, without one, its last backslash.
std::string_view baseFileName(std::string_view path);

/// The qualified name in a signature as the compiler spells it. A lambda goes by the name of the
/// function around it.
std::string_view qualifiedName(std::string_view signature);

}  // namespace velmora
