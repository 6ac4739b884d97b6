/*
 * Runs a program as a child whose standard input and output are pipes to this process, while it
 * shares the standard error. The constructor makes both pipes, marks the child's ends as
 * inheritable, starts the program and closes its own copies of those ends. Killing also waits, and
 * the destructor kills, so the child has ended before its handles are closed.
 */
#include "tests/support/childprocess.h"

#include <windows.h>

#include <system_error>

#include "core/utils/unicode.h"
#include "core/utils/win/handle.h"

namespace velmora::test {
namespace {

constexpr UINT kKilledExitCode = 137;
constexpr DWORD kPipeCapacity = 1 << 16;

void check(BOOL succeeded) {
  if (!succeeded) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
}

struct Pipe {
  Pipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    check(CreatePipe(&read, &write, nullptr, kPipeCapacity));
    readEnd.reset(read);
    writeEnd.reset(write);
  }

  UniqueHandle readEnd;
  UniqueHandle writeEnd;
};

// `CreatePipe` without attributes makes handles that are not inherited. Only the child's ends may
// be marked: a child that held the write end of its own input would never see that input end.
HANDLE inheritable(const UniqueHandle& handle) {
  check(SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
  return handle.get();
}

}  // namespace

struct ChildProcess::Handles {
  Pipe input;
  Pipe output;
  UniqueHandle process;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const Arguments& arguments)
    : handles_(std::make_unique<Handles>()) {
  std::wstring commandLine = L'"' + program.native() + L'"';
  for (const std::string& argument : arguments) commandLine += L" \"" + toWide(argument) + L'"';

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(handles_->input.readEnd);
  startup.hStdOutput = inheritable(handles_->output.writeEnd);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  // The command line is passed as a mutable buffer because `CreateProcessW` may write to it.
  check(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &child));
  const UniqueHandle thread(child.hThread);
  handles_->process.reset(child.hProcess);

  // With our copy open, the output would never end.
  handles_->output.writeEnd.reset();
  // With this one open, writing to a child that has ended would fill the pipe and block instead of
  // failing.
  handles_->input.readEnd.reset();
}

ChildProcess::~ChildProcess() { kill(); }

void ChildProcess::kill() {
  // Fails harmlessly if the child has already ended, whose own exit code then stands.
  TerminateProcess(handles_->process.get(), kKilledExitCode);
  wait();
}

int ChildProcess::wait() {
  WaitForSingleObject(handles_->process.get(), INFINITE);
  DWORD code = kKilledExitCode;
  GetExitCodeProcess(handles_->process.get(), &code);
  return static_cast<int>(code);
}

std::filesystem::path ChildProcess::thisProgram() {
  wchar_t path[MAX_PATH];
  check(GetModuleFileNameW(nullptr, path, MAX_PATH) != 0);
  return path;
}

std::string ChildProcess::readSome() {
  char buffer[4096];
  DWORD size = 0;
  // Blocks until there is output. Once the child's end is closed and the pipe is drained, it fails
  // with `size` 0 and the result is empty.
  ReadFile(handles_->output.readEnd.get(), buffer, sizeof buffer, &size, nullptr);
  return {buffer, size};
}

}  // namespace velmora::test
