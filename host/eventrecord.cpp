#include "host/eventrecord.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "core/json/compact.h"
#include "core/json/utils.h"
#include "core/utils/unicode.h"

namespace velmora::host {
namespace {

constexpr char kDefaultCategory[] = "DESKTOP";
constexpr int kLogIndent = 4;

/// Enough for most events, and still among the sizes that allocators serve fastest.
constexpr std::size_t kUsualEventSize = 1000;

using Member = const char* PVEventData::*;

constexpr std::array kNames = {&PVEventData::eventWorkflow, &PVEventData::eventSubcategory,
                               &PVEventData::eventType, &PVEventData::eventSubtype};

struct Field {
  constexpr Field(Member fieldMember, std::string_view fieldKey)
      : member(fieldMember), key(fieldKey), force(std::ranges::count(kNames, member) > 0) {}

  Member member;
  std::string_view key;
  bool force;
};

constexpr auto kFieldsByKey = [] {
#define VELMORA_FIELD(member, key) Field(&PVEventData::member, key),
  std::array fields = {PV_EVENT_FIELDS(VELMORA_FIELD)};
#undef VELMORA_FIELD
  std::ranges::sort(fields, {}, &Field::key);
  return fields;
}();

constexpr std::string_view kCustomColumnsKey =
    std::ranges::find(kFieldsByKey, &PVEventData::customColumns, &Field::member)->key;

bool isEmpty(const char* text) { return !text || *text == '\0'; }

/// `json` is an object that is still open.
void setEventField(std::string& json, std::string_view key, const char* value, bool force) {
  if (!force && isEmpty(value)) return;
  if (json.back() != '{') json += ',';
  json += '"';
  json += key;
  json += '"';
  json += ':';
  appendJsonString(json, orEmpty(value), HexCase::Lower);
}

/// The record may point into `storage` afterwards.
void fillContextSequence(PVEventData& record, std::string& storage) {
  if (!isEmpty(record.eventContextSequence)) return;
  storage = std::to_string(nextContextSequence());
  record.eventContextSequence = storage.c_str();
}

}  // namespace

std::uint32_t nextContextSequence() {
  static constinit std::atomic<std::uint32_t> last = 0;
  return ++last;
}

void fillMissingNames(PVEventData& record) {
  for (const Member name : kNames) {
    if (!(record.*name)) record.*name = "";
  }
}

bool hasName(const PVEventData& record) {
  return std::ranges::any_of(kNames, [&](Member name) { return !isEmpty(record.*name); });
}

// Every event comes this way on a thread of the host, so no tree is built.
std::string toEventJson(PVEventData record) {
  if (isEmpty(record.eventCategory)) record.eventCategory = kDefaultCategory;
  std::string contextSequence;
  fillContextSequence(record, contextSequence);

  std::string json;
  json.reserve(kUsualEventSize);
  json += '{';
  for (const auto& [member, key, force] : kFieldsByKey) {
    setEventField(json, key, record.*member, force);
  }
  json += '}';
  if (!isValidUtf8(json)) throw std::range_error("a field of the event is not UTF-8");
  return json;
}

std::string formatEventForLog(std::string_view eventJson) {
  auto event = nlohmann::json::parse(eventJson);
  if (const auto columns = event.find(kCustomColumnsKey); columns != event.end()) {
    const auto& text = columns->get_ref<const std::string&>();
    // Our own reader goes first since it limits the nesting, by which `dump` recurses.
    if (isJSONValue(text)) {
      auto unfolded = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (!unfolded.is_discarded()) *columns = std::move(unfolded);
    }
  }
  return event.dump(kLogIndent);
}

}  // namespace velmora::host
