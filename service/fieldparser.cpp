#include "service/fieldparser.h"

#include "core/utils/timestamp.h"

namespace velmora::service {

ObjectReader object(Fields members) {
  return {[members = std::move(members)](const std::string& /*key*/) { return members; }};
}

ArrayReader array(Target element) { return {object({{kAnyKey, std::move(element)}}).open}; }

template <typename Kind>
const Kind* FieldParser::find(std::string_view key) const {
  for (const Field& field : fields_) {
    if (!field.key || field.key == key) return std::get_if<Kind>(&field.target);
  }
  return nullptr;
}

void FieldParser::onBool(const std::string& key, bool value) {
  if (const auto* flag = find<bool*>(key)) **flag = value;
}

void FieldParser::onUint(const std::string& key, std::uint64_t value) {
  if (const auto* number = find<std::uint64_t*>(key)) **number = value;
  if (const auto* interval = find<std::chrono::milliseconds*>(key)) {
    **interval = toMilliseconds(value);
  }
  if (const auto* reader = find<NumberReader>(key)) reader->read(value);
}

void FieldParser::onString(const std::string& key, const std::string& value) {
  if (const auto* text = find<std::string*>(key)) **text = value;
  if (const auto* reader = find<StringReader>(key)) reader->read(value);
}

std::shared_ptr<JsonParser> FieldParser::onObject(const std::string& key) {
  const auto* reader = find<ObjectReader>(key);
  if (!reader) return JsonDefaultParser::onObject(key);
  return std::make_shared<FieldParser>(reader->open(key));
}

std::shared_ptr<JsonParser> FieldParser::onArray(const std::string& key) {
  const auto* reader = find<ArrayReader>(key);
  if (!reader) return JsonDefaultParser::onArray(key);
  return std::make_shared<FieldParser>(reader->open(key), /*isArray=*/true);
}

}  // namespace velmora::service
