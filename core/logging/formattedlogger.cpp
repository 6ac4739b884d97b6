/*
 * Turns a message and its source site into one line for `write`, with helpers that shorten the
 * file path and the function signature.
 */
#include "core/logging/formattedlogger.h"

#include <ios>

#include "core/logging/log.h"
#include "core/utils/platform.h"
#include "core/utils/timestamp.h"

namespace velmora {

void FormattedLogger::log(LogLevel level, const char* tag, const SourceSite& site,
                          std::string_view message) {
  LogText line;
  // Without `std::dec` the source line would come out in hexadecimal too, 43 as 2b.
  line << getUtcTimestamp() << ": t=" << std::hex << getCurrentThreadId() << std::dec << ": "
       << logLevelToString(level) << ": " << tag << ": " << message << " ("
       << qualifiedName(site.function) << "." << baseFileName(site.file) << "." << site.line << ")";
  write(level, tag, line.view());
}

std::string_view baseFileName(std::string_view path) {
  for (const char separator : {'/', '\\'}) {
    const std::size_t last = path.rfind(separator);
    if (last != std::string_view::npos) return path.substr(last + 1);
  }
  return path;
}

std::string_view qualifiedName(std::string_view signature) {
  std::size_t begin = 0;
  int templateDepth = 0;
  for (std::size_t at = 0; at < signature.size(); ++at) {
    const char c = signature[at];
    // Inside angle brackets, spaces and parentheses do not count: `std::map<int, int>
    // a::B::f(int)` gives `a::B::f`.
    templateDepth += (c == '<') - (c == '>');
    if (templateDepth != 0) continue;
    if (c == ' ') begin = at + 1;
    if (c == '(') return signature.substr(begin, at - begin);
  }
  // Without a parenthesis outside angle brackets, the signature is given whole.
  return signature;
}

}  // namespace velmora
