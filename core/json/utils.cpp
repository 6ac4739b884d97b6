/*
 * Checks, merges and converts JSON held in strings. Checks and merges work on the compact form,
 * while a string map is filled by the event parser. Invalid input is met in different ways: the
 * checks give false, `mergeJSON` keeps whichever side is valid, and `parseStringMap` throws.
 */
#include "core/json/utils.h"

#include <memory>
#include <system_error>

#include "core/json/compact.h"
#include "core/json/document.h"
#include "core/json/parser.h"
#include "core/json/reader.h"
#include "core/logging/log.h"
#include "core/types/errors.h"

namespace velmora {
namespace {

constexpr char kTag[] = "json";

struct StringCatcher : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StringCatcher> {
  bool String(const char* characters, rapidjson::SizeType /*size*/, bool /*copy*/) {
    text = characters;
    return true;
  }

  std::string text;
};

}  // namespace

bool validJSON(std::string_view text) {
  return isPlainCompactObject(text, kMaxJsonDepth) || compactOrWarn(text, kMaxJsonDepth, true);
}

bool validJSONValue(std::string_view text) {
  return compactOrWarn(text, kMaxJsonDepth, false).has_value();
}

// Does without the warning of `compactOrWarn`. A value's compact form has at least one character,
// so an empty text means failure.
bool isJSONValue(std::string_view text) { return !compactJson(text, kMaxJsonDepth).text.empty(); }

void mergeJSON(std::string& data, std::string_view extra) {
  auto target = JsonDocument::parse(data);
  if (!target) VELMORA_LOG(Warn, kTag) << "invalid json data=" << data;

  const auto source = JsonDocument::parse(extra);
  if (!source) {
    VELMORA_LOG(Warn, kTag) << "invalid json extra=" << extra;
    // Valid `data` stays exactly as it was, white space included.
    if (!target) data = "{}";
    return;
  }

  if (!target) target.emplace();
  target->merge(*source);
  // `target` holds views of `data`, so the new text must be complete before it replaces the old
  // one.
  data = target->toString();
}

std::unordered_map<std::string, std::string> parseStringMap(std::string_view text) {
  if (!validJSON(text)) throw makeVelmoraError(ErrorCode::invalid_json);

  std::unordered_map<std::string, std::string> map;
  // The event parser would fail on a byte order mark, which the check above accepts.
  const auto error =
      JsonParser::parse(skipByteOrderMark(text), std::make_shared<StringMapParser>(&map));
  if (error) throw std::system_error(error);
  return map;
}

std::string stringMapToJson(const std::unordered_map<std::string, std::string>& map) {
  std::string json = "{";
  for (const auto& [name, value] : map) {
    if (json.size() > 1) json += ',';
    appendJsonString(json, name);
    json += ':';
    appendJsonString(json, value);
  }
  json += '}';
  return json;
}

std::string stringToJson(std::string_view text) {
  std::string json;
  appendJsonString(json, text);
  return json;
}

std::string jsonValueToString(std::string compactValue) {
  if (!compactValue.starts_with('"')) return compactValue;

  if (compactValue.find('\\') == std::string::npos) {
    compactValue.pop_back();
    compactValue.erase(0, 1);
    return compactValue;
  }

  rapidjson::MemoryStream stream(compactValue.data(), compactValue.size());
  StringCatcher catcher;
  // A string opens no container, so a depth of 0 is enough.
  detail::readJson(stream, catcher, 0);
  return std::move(catcher.text);
}

}  // namespace velmora
