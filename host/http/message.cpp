#include "host/http/message.h"

#include <algorithm>
#include <new>

#include "core/utils/stringhelper.h"
#include "host/http/transport.h"

namespace velmora::host {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view trimSpaces(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

ResponseHeaders parseResponseHeaders(std::string_view text) {
  ResponseHeaders headers;
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find(kLineEnd));
    text.remove_prefix(std::min(line.size() + kLineEnd.size(), text.size()));
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      headers[toLower(trimSpaces(line.substr(0, colon)))] = trimSpaces(line.substr(colon + 1));
    }
  }
  return headers;
}

char* extendBody(std::string& body, std::size_t count) noexcept {
  try {
    body.append(count, '\0');
    return body.data() + body.size() - count;
  } catch (const std::bad_alloc& error) {
    writeToDebugger("Memory allocation fails! \n");
    writeToDebugger(error.what());
  } catch (const std::exception& error) {
    writeToDebugger(error.what());
  }
  return nullptr;
}

}  // namespace velmora::host
