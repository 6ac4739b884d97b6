#include "core/transfer/transferresponsedata.h"

#include <utility>

#include "core/logging/log.h"

namespace velmora::transfer {
namespace {

constexpr char kTag[] = "transfer";

}  // namespace

void TransferResponseData::push(std::uint64_t position, std::string chunk) {
  // It would keep the chunk that belongs there out.
  if (chunk.empty()) return;

  if (position < nextPosition_ || !chunks_.try_emplace(position, std::move(chunk)).second) {
    VELMORA_LOG(Error, kTag) << "Failed to add response data at position: " << position;
  }
}

std::string TransferResponseData::pop() {
  auto entry = chunks_.extract(nextPosition_);
  if (!entry) return {};
  nextPosition_ += entry.mapped().size();
  return std::move(entry.mapped());
}

std::string TransferResponseData::takeAll() {
  std::string body;
  for (std::string chunk = pop(); !chunk.empty(); chunk = pop()) body += chunk;
  return body;
}

}  // namespace velmora::transfer
