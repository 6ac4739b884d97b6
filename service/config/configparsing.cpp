#include "service/config/configparsing.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/stringhelper.h"

namespace velmora::service::config {
namespace {

constexpr std::string_view kSecretKeys[] = {"apiKey", "encryptionPassphrase"};

/// Where the first key of a secret ends; `npos` if there is none.
std::size_t findSecret(std::string_view json) {
  std::size_t first = json.npos;
  for (const std::string_view key : kSecretKeys) {
    if (const auto at = json.find(key); at != json.npos) first = std::min(first, at + key.size());
  }
  return first;
}

/// What follows the member whose `":"value"` begins `text`. Nothing follows a member of any other
/// form, since there is no telling where its value ends.
std::string_view skipMember(std::string_view text) {
  for (const char mark : {'"', ':', '"'}) {
    text = trim(text);
    if (!text.starts_with(mark)) return {};
    text.remove_prefix(1);
  }
  for (std::size_t at = 0; at < text.size(); at += text[at] == '\\' ? 2 : 1) {
    if (text[at] != '"') continue;
    const std::string_view rest = trim(text.substr(at + 1));
    return rest.starts_with(',') || rest.starts_with('}') ? rest : std::string_view();
  }
  return {};
}

/// Works on the bare text, because this one has just failed to parse.
std::string maskSecrets(std::string_view json) {
  std::string masked;
  for (auto end = findSecret(json); end != json.npos; end = findSecret(json)) {
    masked.append(json.substr(0, end)).append(R"(":"***")");
    json = skipMember(json.substr(end));
  }
  return masked.append(json);
}

}  // namespace

Fields fieldsOf(Service& service) { return {{"urn", &service.urn}, {"ttl", &service.ttl}}; }

std::error_code parseConfig(const std::string& json, Fields fields, const char* tag) {
  const auto error = JsonParser::parse(json, std::make_shared<FieldParser>(std::move(fields)));
  if (error) {
    VELMORA_LOG(Error, tag) << "failed to parse config error=" << error
                            << " json=" << maskSecrets(json);
  }
  return error;
}

}  // namespace velmora::service::config
