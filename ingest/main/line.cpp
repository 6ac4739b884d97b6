#include "ingest/main/line.h"

#include <utility>

#include "core/filesystem/filesystem.h"
#include "core/json/compact.h"
#include "core/json/utils.h"
#include "core/logging/log.h"
#include "core/types/errors.h"
#include "core/utils/unicode.h"

namespace velmora {
namespace {

constexpr char kTag[] = "pipeline";

std::string makeLogName(std::string name, Path folder) {
  const Path dataRoot = Filesystem::getAppDataDirectory(false);
  for (; folder != dataRoot && !folder.getFileName().empty(); folder = folder.getParent()) {
    name += "." + folder.getFileName();
  }
  return name;
}

StoreLimits limitsFor(PipelineKind kind, const service::config::ingest::FileRotation& rotation) {
  if (holdsInvalidRecords(kind)) {
    return {rotation.invalidEventFileRotationSize, rotation.invalidEventFolderSize,
            rotation.invalidEventFileRetentionPeriod};
  }
  return {rotation.eventFileRotationSize, rotation.eventFolderSize,
          rotation.eventFileRetentionPeriod};
}

bool works(const Crypt& crypt) {
  constexpr std::string_view kProbe = "{}";
  return crypt.decrypt(crypt.encrypt(kProbe)) == kProbe;
}

/// Damage can leave a text that passes for JSON on its own, but not within a batch. The service
/// would refuse that batch every time, and with it the events that share it.
bool isSendable(std::string_view text) {
  return validJSON(text) && isValidUtf8(text) && text.find('\0') == text.npos &&
         skipByteOrderMark(text).size() == text.size();
}

}  // namespace

Line::Line(PipelineContext& session, const IngestConfigProvider& configProvider,
           const Path& storeFolder, DiskWarningCallback onDiskWarning, std::string baseName,
           PipelineKind lineKind)
    : context(session),
      provider(configProvider),
      kind(lineKind),
      name(makeLogName(std::move(baseName), storeFolder)),
      folderName(storeFolder.getParent().getFileName()),
      crypt(provider.getConfig()->security.encryptionPassphrase),
      store(makeEventStore(storeFolder, std::move(onDiskWarning), name,
                           limitsFor(kind, provider.getConfig()->filerotation))) {}

std::string Line::encryptEvent(std::string payload) const {
  if (!isEncrypted()) return payload;
  std::string encrypted = crypt.encrypt(payload);
  if (encrypted.empty()) throw makeVelmoraError(ErrorCode::unknown, "failed to encrypt event");
  return encrypted;
}

BatchEvents Line::readEvents(std::vector<std::string> records) const {
  const bool encrypted = isEncrypted();
  BatchEvents events;
  for (std::string& stored : records) {
    std::string text = encrypted ? doDecrypt(stored) : stored;
    if (isSendable(text)) {
      events.valid.push_back(std::move(text));
    } else {
      events.invalid.push_back(std::move(stored));
    }
  }
  if (!events.invalid.empty()) {
    VELMORA_LOG(Warn, kTag) << "Filter out events: count=" << events.invalid.size()
                            << " name=" << name;
  }
  return events;
}

void Line::record(debug::Item item, debug::Action action, debug::Reason reason,
                  std::uint64_t count) const {
  if (debugCallback) debugCallback(folderName, kind, item, action, reason, count);
}

bool Line::isEncrypted() const {
  return !holdsInvalidRecords(kind) && provider.getConfig()->security.encryptionEnabled;
}

std::string Line::doDecrypt(std::string_view record) const {
  std::string text = crypt.decrypt(record);
  // An invalid record is never decrypted again, so it must not take the blame for the cipher.
  if (text.empty() && !works(crypt)) {
    throw makeVelmoraError(ErrorCode::unknown, "failed to decrypt event");
  }
  VELMORA_LOG(Debug, kTag) << "Decrypted payload=" << text;
  return text;
}

}  // namespace velmora
