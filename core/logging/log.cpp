/*
 * Formats pointers, creates the stream of a `LogText` at its first use, and sends a finished
 * `LogLine` to the logger.
 */
#include "core/logging/log.h"

#include <cinttypes>
#include <cstdio>
#include <locale>

namespace velmora {

std::string formatPointer(const void* pointer) {
  // Two digits for each byte, so 16 for a 64-bit pointer.
  constexpr int kDigits = 2 * sizeof pointer;
  char text[kDigits + 1];
  std::snprintf(text, sizeof text, "%0*" PRIXPTR, kDigits,
                reinterpret_cast<std::uintptr_t>(pointer));
  return text;
}

std::ostream& LogText::stream() {
  if (!stream_) {
    stream_ = std::make_unique<std::ostringstream>();
    stream_->imbue(std::locale::classic());
  }
  return *stream_;
}

LogLine::~LogLine() {
  detail::withLogger(level_, [this](Logger& logger) { logger.log(level_, tag_, site_, view()); });
}

}  // namespace velmora
