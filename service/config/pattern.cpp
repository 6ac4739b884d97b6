#include "service/config/pattern.h"

#include <boost/regex.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <locale>
#include <stdexcept>
#include <string>

namespace velmora::service::config {
namespace {

constexpr std::string_view kAnything = ".*";

// On Windows the default traits follow the user's locale; these can be given the classic one.
using Regex = boost::basic_regex<char, boost::regex_traits<char, boost::cpp_regex_traits<char>>>;

/// The first short texts that have matched. Events repeat the same few values, and Boost writes to
/// shared memory in every match, which makes the submitting threads wait for each other. A slot
/// here is written once and then only read.
class KnownMatches {
 public:
  bool contains(std::string_view text) const {
    for (std::size_t first = hashOf(text), step = 0; step < kProbes; ++step) {
      const Slot& slot = slots_[(first + step) % slots_.size()];
      if (slot.state.load(std::memory_order_acquire) != State::Filled) return false;
      if (std::string_view(slot.text.data(), slot.size) == text) return true;
    }
    return false;
  }

  /// Does nothing if there is no room for `text`.
  void add(std::string_view text) {
    if (text.size() > kLongestText) return;
    for (std::size_t first = hashOf(text), step = 0; step < kProbes; ++step) {
      Slot& slot = slots_[(first + step) % slots_.size()];
      State state = slot.state;
      if (state != State::Free || !slot.state.compare_exchange_strong(state, State::Claimed)) {
        continue;
      }
      slot.size = static_cast<std::uint8_t>(text.copy(slot.text.data(), kLongestText));
      slot.state = State::Filled;
      return;
    }
  }

 private:
  static constexpr std::size_t kLongestText = 46;
  static constexpr std::size_t kProbes = 4;

  enum class State : std::uint8_t { Free, Claimed, Filled };

  struct Slot {
    std::atomic<State> state = State::Free;
    std::uint8_t size = 0;
    std::array<char, kLongestText> text{};
  };

  static std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

  std::array<Slot, 128> slots_;
};

}  // namespace

struct Pattern::Compiled {
  std::string expression;
  Regex regex;
  KnownMatches knownMatches;
};

Pattern::Pattern(std::string_view expression) {
  if (expression == kAnything) return;
  compiled_ = std::make_shared<Compiled>();
  compiled_->expression = expression;
  compiled_->regex.imbue(std::locale::classic());
  compiled_->regex.assign(compiled_->expression);
}

std::string_view Pattern::expression() const {
  return compiled_ ? compiled_->expression : kAnything;
}

bool Pattern::matchesCompiled(std::string_view text) const {
  if (compiled_->knownMatches.contains(text)) return true;
  try {
    if (!boost::regex_match(text.data(), text.data() + text.size(), compiled_->regex)) return false;
  } catch (const std::runtime_error&) {
    return false;  // Boost has given up.
  }
  compiled_->knownMatches.add(text);
  return true;
}

}  // namespace velmora::service::config
