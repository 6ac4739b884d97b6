#include "service/config/pathtojson.h"

#include <cstddef>
#include <vector>

#include "core/json/utils.h"
#include "core/utils/stringhelper.h"

namespace velmora::service::config {
namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }

std::string_view unquote(std::string_view segment) {
  const bool isQuoted =
      segment.size() >= 2 && isQuote(segment.front()) && segment.back() == segment.front();
  return isQuoted ? segment.substr(1, segment.size() - 2) : segment;
}

std::vector<std::string_view> splitPath(std::string_view path) {
  path = trim(path);
  if (path.empty()) return {};

  std::vector<std::string_view> segments;
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (isQuote(path[at])) {
      at = path.find(path[at], at + 1);
      if (at == path.npos) break;
    } else if (path[at] == '.') {
      segments.push_back(unquote(path.substr(start, at - start)));
      start = at + 1;
    }
  }
  segments.push_back(unquote(path.substr(start)));
  return segments;
}

std::string wrapObject(const std::string& inner, std::string_view key) {
  return '{' + stringToJson(key) + ':' + inner + '}';
}

}  // namespace

std::string pathToJson(std::string_view path, std::string_view value) {
  std::string json = isJSONValue(value) ? std::string(value) : stringToJson(value);
  const auto segments = splitPath(path);
  for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
    json = wrapObject(json, *segment);
  }
  return json;
}

}  // namespace velmora::service::config
