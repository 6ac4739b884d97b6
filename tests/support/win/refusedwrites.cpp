#include "tests/support/refusedwrites.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Under Wine this is a Linux process, so it can ask that kernel for the limit which Windows lacks.
// It enters the kernel the way a Linux process of its own width does: a 32-bit one has no way in to
// the 64-bit calls.

namespace velmora::test {
namespace {

struct LinuxCalls {
  std::intptr_t signalAction;
  std::intptr_t resourceLimit;
};
#if defined(__x86_64__)
constexpr LinuxCalls kLinuxCalls{.signalAction = 13, .resourceLimit = 302};
#elif defined(__i386__)
constexpr LinuxCalls kLinuxCalls{.signalAction = 174, .resourceLimit = 340};
#else
#error "RefusedWrites knows the Linux calls of x86 alone"
#endif

constexpr std::intptr_t kFileSizeLimit = 1;
constexpr std::intptr_t kFileSizeSignal = 25;

// The kernel's structures. Its `unsigned long` is as wide as a pointer, on either width.
struct Limit {
  std::uint64_t current;
  std::uint64_t most;
};

struct IgnoreSignal {
  std::uintptr_t handler = 1;
  std::uintptr_t flags = 0;
  std::uintptr_t restorer = 0;
  std::uintptr_t mask[sizeof(std::uint64_t) / sizeof(std::uintptr_t)] = {};
};

std::intptr_t word(const void* pointer) { return reinterpret_cast<std::intptr_t>(pointer); }

/// Makes the system call `number`, and throws, naming `what`, if the kernel refuses it.
void callLinux(const char* what, std::intptr_t number, std::intptr_t first, std::intptr_t second,
               std::intptr_t third, std::intptr_t fourth) {
  std::intptr_t result = number;
#if defined(__x86_64__)
  register std::intptr_t fourthRegister asm("r10") = fourth;
  asm volatile("syscall"
               : "+a"(result)
               : "D"(first), "S"(second), "d"(third), "r"(fourthRegister)
               : "rcx", "r11", "cc", "memory");
#else
  asm volatile("int $0x80"
               : "+a"(result)
               : "b"(first), "c"(second), "d"(third), "S"(fourth)
               : "cc", "memory");
#endif
  if (result != 0) {
    throw std::runtime_error("the Linux kernel refused to " + std::string(what) + ": call " +
                             std::to_string(number) + " gave error " + std::to_string(-result));
  }
}

}  // namespace

bool RefusedWrites::isPossible() {
  using GetHostVersion = void (*)(const char** system, const char** release);
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_host_version");
  if (!found) return false;

  const char* system = "";
  reinterpret_cast<GetHostVersion>(reinterpret_cast<void (*)()>(found))(&system, nullptr);
  return std::string_view(system) == "Linux";
}

std::uint64_t RefusedWrites::limitFileSize(std::uint64_t size) {
  if (!isPossible()) throw std::logic_error("writes cannot be refused here");

  // No old action is asked for, and the last argument is the size of the kernel's signal mask.
  const IgnoreSignal ignore;
  callLinux("ignore the signal for a file too large", kLinuxCalls.signalAction, kFileSizeSignal,
            word(&ignore), 0, sizeof ignore.mask);

  // The limits of this process are read, then written back with a new soft one.
  Limit limit{};
  callLinux("read the limit on the size of files", kLinuxCalls.resourceLimit, 0, kFileSizeLimit, 0,
            word(&limit));
  const std::uint64_t previous = std::exchange(limit.current, size);
  callLinux("limit the size of files", kLinuxCalls.resourceLimit, 0, kFileSizeLimit, word(&limit),
            0);
  return previous;
}

}  // namespace velmora::test
