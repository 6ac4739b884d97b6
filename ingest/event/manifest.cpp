#include "ingest/event/manifest.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/filesystem/filesystem.h"
#include "core/logging/log.h"
#include "core/utils/guid.h"

namespace velmora {
namespace {

constexpr char kTag[] = "event.store";

bool isGuid(std::string_view text) {
  constexpr std::string_view kForm = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  return std::ranges::equal(text, kForm, [](char c, char form) {
    return form == '-' ? c == '-' : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

bool isListed(const std::optional<PartName>& record) { return record.has_value(); }

}  // namespace

bool Manifest::load() {
  file_ = QueueStorage::open(path_, QueueStorage::kUnbounded);
  if (!file_) return false;

  std::vector<std::string> texts;
  try {
    texts = file_->peek(file_->size());
  } catch (const FQDamageException&) {
    close();
    Filesystem::remove(path_);
    return false;
  }

  // Two parts over one file would overwrite each other's events.
  std::unordered_set<std::string_view> seen;
  for (const std::string& text : texts) {
    if (isGuid(text) && seen.insert(text).second) {
      records_.emplace_back(PartName{text});
    } else {
      VELMORA_LOG(Warn, kTag) << "skip invalid part name: path=" << path_;
      records_.emplace_back();
    }
  }
  return true;
}

void Manifest::create() {
  file_.reset();
  std::erase_if(records_, [](const auto& record) { return !isListed(record); });

  if (const Path folder = path_.getParent(); !folder.exists()) Filesystem::makeDirectories(folder);
  auto file = QueueStorage::create(path_, QueueStorage::kUnbounded);
  for (const auto& name : records_) file.push(name->text);
  file_ = std::move(file);
}

void Manifest::close() {
  file_.reset();
  records_.clear();
}

std::vector<PartName> Manifest::names() const {
  std::vector<PartName> listed;
  for (const auto& record : records_) {
    if (record) listed.push_back(*record);
  }
  return listed;
}

PartName Manifest::addName() {
  PartName name{generateGuid()};
  file_->push(name.text);
  records_.emplace_back(name);
  return name;
}

void Manifest::dropFirstName() {
  std::ranges::find_if(records_, isListed)->reset();
  try {
    if (!popUnlisted()) create();
  } catch (const FQException& error) {
    VELMORA_LOG(Warn, kTag) << "manifest not updated: error=" << error.what() << " path=" << path_;
  }
}

bool Manifest::popUnlisted() {
  if (!file_) return false;
  const auto firstListed = std::ranges::find_if(records_, isListed);
  try {
    file_->pop(firstListed - records_.begin());
  } catch (const FQDamageException&) {
    return false;
  }
  records_.erase(records_.begin(), firstListed);
  return true;
}

}  // namespace velmora
