#pragma once

#include <map>
#include <string>

namespace velmora::host {

/// An event that the host has opened, and that is submitted later. Not thread-safe.
class IPVCachedEvent {
 public:
  virtual ~IPVCachedEvent() = default;

  /// Nobody hears of a failure.
  virtual void submit() noexcept = 0;

  /// The latest value of a column holds, and a column needs a key. Neither text is null.
  virtual void updateCustomColumn(const char* key, const char* value) noexcept = 0;

  virtual int getId() const = 0;
};

/// What the host says of a cached event when it opens it.
struct CachedEventTexts {
  std::string workflow;
  std::string subcategory;
  std::string type;
  std::string subtype;
  std::string contentId;
};

class PVInMemoryCachedEvent final : public IPVCachedEvent {
 public:
  /// Draws the event's context sequence number, which so tells when it was opened.
  PVInMemoryCachedEvent(int id, CachedEventTexts texts);

  void submit() noexcept override;
  void updateCustomColumn(const char* key, const char* value) noexcept override;
  int getId() const override { return id_; }

 private:
  const int id_;
  const CachedEventTexts texts_;
  const std::string contextSequence_;
  std::map<std::string, std::string> customColumns_;
};

}  // namespace velmora::host
