/*
 * Starts a program with its standard input and output on two pipes, reads what it writes, and
 * collects its exit status once. The stored exitCode marks a child that has been reaped: from then
 * on kill() sends no signal and wait() returns the stored value.
 */
#include "tests/support/childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

#include "core/utils/posix/descriptor.h"

namespace velmora::test {
namespace {

constexpr int kSignalExitBase = 128;

struct Pipe {
  Pipe() {
    int ends[2];
    // O_CLOEXEC keeps the ends out of other children, whose copies would hold a pipe open. The
    // duplicates made by dup2 lack the flag, so the child keeps its own two.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    readEnd = UniqueDescriptor(ends[0]);
    writeEnd = UniqueDescriptor(ends[1]);
  }

  UniqueDescriptor readEnd;
  UniqueDescriptor writeEnd;
};

}  // namespace

struct ChildProcess::Handles {
  Pipe input;
  Pipe output;
  pid_t id = 0;
  std::optional<int> exitCode;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const Arguments& arguments)
    : handles_(std::make_unique<Handles>()) {
  Arguments words = arguments;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  // The pointers lead into words, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, handles_->input.readEnd.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, handles_->output.writeEnd.get(), STDOUT_FILENO);
  const int error = posix_spawnp(&handles_->id, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error instead of setting errno. After this throw no destructor runs,
  // so kill() never sees an id of 0.
  if (error != 0) throw std::system_error(error, std::generic_category(), program);

  // With our copy open, the output would never end.
  handles_->output.writeEnd = UniqueDescriptor();
}

ChildProcess::~ChildProcess() { kill(); }

void ChildProcess::kill() {
  // Once reaped, the id may belong to another process.
  if (!handles_->exitCode) ::kill(handles_->id, SIGKILL);
  wait();
}

int ChildProcess::wait() {
  if (!handles_->exitCode) {
    int status = 0;
    TEMP_FAILURE_RETRY(waitpid(handles_->id, &status, 0));
    // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    handles_->exitCode =
        WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
  }
  return *handles_->exitCode;
}

std::filesystem::path ChildProcess::thisProgram() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

std::string ChildProcess::readSome() {
  char buffer[4096];
  const ssize_t size =
      TEMP_FAILURE_RETRY(read(handles_->output.readEnd.get(), buffer, sizeof buffer));
  // A failed read looks like the end of the output.
  return {buffer, size > 0 ? static_cast<std::size_t>(size) : 0};
}

}  // namespace velmora::test
