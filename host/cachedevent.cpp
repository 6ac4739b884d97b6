#include "host/cachedevent.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "core/utils/exceptionhelper.h"
#include "host/eventrecord.h"
#include "host/submission.h"

namespace velmora::host {

PVInMemoryCachedEvent::PVInMemoryCachedEvent(int id, CachedEventTexts texts)
    : id_(id), texts_(std::move(texts)), contextSequence_(std::to_string(nextContextSequence())) {}

void PVInMemoryCachedEvent::submit() noexcept {
  exceptionSafeWrapper([this] {
    const std::string columns = nlohmann::json(customColumns_).dump();
    PVEventData record{.eventWorkflow = texts_.workflow.c_str(),
                       .eventSubcategory = texts_.subcategory.c_str(),
                       .eventType = texts_.type.c_str(),
                       .eventSubtype = texts_.subtype.c_str(),
                       .eventContextSequence = contextSequence_.c_str(),
                       .contentId = texts_.contentId.c_str(),
                       .customColumns = columns.c_str()};
    submitRecord(&record);
  });
}

void PVInMemoryCachedEvent::updateCustomColumn(const char* key, const char* value) noexcept {
  if (*key == '\0') return;
  exceptionSafeWrapper([&] { customColumns_.insert_or_assign(key, value); });
}

}  // namespace velmora::host
