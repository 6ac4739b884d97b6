#include "tests/support/refusedwrites.h"

#include <windows.h>

#include <stdexcept>
#include <string_view>
#include <utility>

// Under Wine this is a Linux process, so it can ask that kernel for the limit which Windows lacks.

namespace velmora::test {
namespace {

// The numbers and structures of Linux on x86-64.
enum class LinuxCall : std::intptr_t { SignalAction = 13, GetLimit = 97, SetLimit = 160 };
constexpr std::intptr_t kFileSizeLimit = 1;
constexpr std::intptr_t kFileSizeSignal = 25;

struct Limit {
  std::uint64_t current;
  std::uint64_t most;
};

struct IgnoreSignal {
  std::uint64_t handler = 1;
  std::uint64_t flagsRestorerAndMask[3] = {};
};

void callLinux([[maybe_unused]] LinuxCall call, [[maybe_unused]] std::intptr_t subject,
               [[maybe_unused]] void* data) {
  std::intptr_t result = -1;
#ifdef __x86_64__
  // The last two arguments are for SignalAction: no old action, and the size of a signal mask.
  asm volatile("xor %%edx, %%edx; mov $8, %%r10d; syscall"
               : "=a"(result)
               : "a"(call), "D"(subject), "S"(data)
               : "rcx", "rdx", "r10", "r11", "cc", "memory");
#endif
  if (result != 0) throw std::runtime_error("cannot limit the size of files");
}

}  // namespace

bool RefusedWrites::isPossible() {
  using GetHostVersion = void (*)(const char** system, const char** release);
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_host_version");
  if (!found || sizeof(void*) != sizeof(std::uint64_t)) return false;

  const char* system = "";
  reinterpret_cast<GetHostVersion>(reinterpret_cast<void (*)()>(found))(&system, nullptr);
  return std::string_view(system) == "Linux";
}

std::uint64_t RefusedWrites::limitFileSize(std::uint64_t size) {
  if (!isPossible()) throw std::logic_error("writes cannot be refused here");

  IgnoreSignal ignore;
  callLinux(LinuxCall::SignalAction, kFileSizeSignal, &ignore);

  Limit limit{};
  callLinux(LinuxCall::GetLimit, kFileSizeLimit, &limit);
  const std::uint64_t previous = std::exchange(limit.current, size);
  callLinux(LinuxCall::SetLimit, kFileSizeLimit, &limit);
  return previous;
}

}  // namespace velmora::test
