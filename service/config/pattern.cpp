#include "service/config/pattern.h"

#include <boost/regex.hpp>

#include <locale>
#include <stdexcept>
#include <string>

namespace velmora::service::config {
namespace {

constexpr std::string_view kAnything = ".*";

// On Windows the default traits follow the user's locale; these can be given the classic one.
using Regex = boost::basic_regex<char, boost::regex_traits<char, boost::cpp_regex_traits<char>>>;

}  // namespace

struct Pattern::Compiled {
  std::string expression;
  Regex regex;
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
  try {
    return boost::regex_match(text.data(), text.data() + text.size(), compiled_->regex);
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace velmora::service::config
