#include "ingest/event/eventwriter.h"

#include "core/json/writer.h"
#include "ingest/event/debugentity.h"
#include "ingest/event/perfentity.h"
#include "service/oka/profile.h"

namespace velmora {
namespace {

void writeService(JsonWriter& writer, const std::string& prefix,
                  const service::oka::Profile& profile) {
  if (profile.serviceAccounts.empty()) return;
  const auto& account = profile.serviceAccounts.front();
  writer.addString(prefix + "service_code", account.serviceCode);
  writer.addString(prefix + "service_level", account.serviceLevel);
  writer.addString(prefix + "service_status", account.serviceStatus);
}

}  // namespace

EventWriter::EventWriter(std::string& target, int maxDecimalPlaces, bool pretty)
    : writer_(std::make_unique<JsonStringWriter>(target, maxDecimalPlaces, pretty)) {}

EventWriter::~EventWriter() = default;

void EventWriter::write() { writer_->write(); }

EventWriter& EventWriter::setString(Text key, Text value) {
  if (!value.empty()) writer_->addString(key, value);
  return *this;
}

EventWriter& EventWriter::setObject(Text key, const Map& map) {
  writer_->startObject(key);
  for (const auto& [name, value] : map) writer_->addString(name, value);
  writer_->endObject(!map.empty());
  return *this;
}

EventWriter& EventWriter::setEntityOka(const service::oka::Profile& profile) {
  writer_->startObject("entity.oka");
  writer_->addString("accounttype", profile.accountType);
  if (!profile.preferredLanguages.empty()) {
    writer_->addString("lang", profile.preferredLanguages.front());
  }
  writeService(*writer_, "", profile);
  writer_->addString("mrkt_perm", profile.mrktPerm);
  writer_->addString("mrkt_perm_email", profile.mrktPermEmail);
  writer_->endObject(true);

  writer_->addString("event.user_guid", profile.userId);
  writeService(*writer_, "user.", profile);
  return *this;
}

EventWriter& EventWriter::setEntityDebug(const debug::CacheStatistics& statistics) {
  writeDebugEntity(*writer_, statistics);
  return *this;
}

EventWriter& EventWriter::setEntityPerf(const profiler::Samples& samples) {
  writePerfEntity(*writer_, samples);
  return *this;
}

}  // namespace velmora
