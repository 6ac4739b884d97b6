#include "tests/support/childprocess.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace velmora::test {
namespace {

constexpr char kRoleOption[] = "--role";

std::map<std::string, detail::Role>& roles() {
  static std::map<std::string, detail::Role> all;
  return all;
}

}  // namespace

ChildProcess ChildProcess::playing(const std::string& role, const Arguments& arguments) {
  Arguments all = {kRoleOption, role};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return {thisProgram(), all};
}

std::optional<std::string> ChildProcess::readLine() {
  std::size_t end = 0;
  while ((end = unread_.find('\n')) == std::string::npos) {
    const std::string more = readSome();
    if (more.empty()) return std::nullopt;
    unread_ += more;
  }
  std::string line = unread_.substr(0, end);
  unread_.erase(0, end + 1);
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

void tellParent(std::string_view line) {
  std::fputs((std::string(line) + '\n').c_str(), stdout);
  std::fflush(stdout);
}

void awaitKill() {
  // The parent holds the other end of our input and never writes to it.
  std::getchar();
  std::_Exit(EXIT_FAILURE);
}

bool detail::registerRole(const std::string& name, Role role) {
  return roles().emplace(name, role).second;
}

std::optional<int> detail::playRequestedRole(const Arguments& commandLine) {
  if (commandLine.size() < 3 || commandLine[1] != kRoleOption) return std::nullopt;
  return roles().at(commandLine[2])({commandLine.begin() + 3, commandLine.end()});
}

}  // namespace velmora::test
