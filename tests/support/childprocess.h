#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

using Arguments = std::vector<std::string>;

/// Another process, with our environment, whose standard output we read. It is killed, if need
/// be, when this object goes.
class ChildProcess {
 public:
  /// Runs this test program again, as the role that `VELMORA_CHILD_ROLE` defined.
  static ChildProcess playing(const std::string& role, const Arguments& arguments = {});

  /// No argument may hold a double quote or end in a backslash.
  ChildProcess(const std::filesystem::path& program, const Arguments& arguments);
  ~ChildProcess();

  /// Blocks for the next complete line; nothing once the child has ended.
  std::optional<std::string> readLine();

  /// Ends the child at once, wherever it stands. What it has written can still be read.
  void kill();

  /// Blocks until the child has ended, and gives its exit code; never 0 after a crash or a kill.
  int wait();

 private:
  struct Handles;

  static std::filesystem::path thisProgram();
  /// Empty at the end of the output.
  std::string readSome();

  std::unique_ptr<Handles> handles_;
  std::string unread_;
};

/// In a child: writes one line to the parent, at once.
void tellParent(std::string_view line);

/// In a child: blocks until the parent kills it, or is gone itself.
[[noreturn]] void awaitKill();

namespace detail {

using Role = int (*)(const Arguments&);

bool registerRole(const std::string& name, Role role);

/// The exit code of the role that the command line asks for; nothing if it asks for none.
std::optional<int> playRequestedRole(const Arguments& commandLine);

}  // namespace detail
}  // namespace velmora::test

/// Defines the `main` of a child process. The body sees `arguments` and returns the exit code.
#define VELMORA_CHILD_ROLE(name)                                                           \
  static int name(const ::velmora::test::Arguments&);                                      \
  static const bool name##Registered = ::velmora::test::detail::registerRole(#name, name); \
  static int name([[maybe_unused]] const ::velmora::test::Arguments& arguments)
