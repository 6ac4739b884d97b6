#include "core/utils/platform.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>

#include "core/utils/guid.h"

namespace velmora {
namespace {

/// The process has an exit code from the moment that its other threads are ended.
std::optional<DWORD> exitCode() {
  DWORD code = STILL_ACTIVE;
  if (!GetExitCodeProcess(GetCurrentProcess(), &code) || code == STILL_ACTIVE) return std::nullopt;
  return code;
}

/// Whether the DLLs are being told of the end of the process. Wine sets the exit code only after.
bool isDllShutdownInProgress() {
  using Query = BOOLEAN(NTAPI*)();
  // Not a guarded static: its guard could be held by a thread that waits for the loader lock.
  static constinit std::atomic<Query> query = nullptr;
  if (!query) {
    const auto entry = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress");
    query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(entry));
  }
  return query && query.load()();
}

}  // namespace

std::uint32_t getCurrentProcessId() { return GetCurrentProcessId(); }

std::uint32_t getCurrentThreadId() { return GetCurrentThreadId(); }

std::optional<std::string> getEnvironmentVariable(const char* name) {
  std::size_t size = 0;
  getenv_s(&size, nullptr, 0, name);
  if (size <= 1) return std::nullopt;

  std::string value(size - 1, '\0');
  if (getenv_s(&size, value.data(), size, name) != 0) return std::nullopt;
  return value;
}

std::optional<std::chrono::minutes> getUtcOffset(std::chrono::sys_seconds time) {
  const __time64_t seconds = time.time_since_epoch().count();
  std::tm local{};
  if (_localtime64_s(&local, &seconds) != 0) return std::nullopt;
  const __time64_t localSeconds = _mkgmtime64(&local);
  if (localSeconds == -1) return std::nullopt;
  return std::chrono::round<std::chrono::minutes>(std::chrono::seconds(localSeconds - seconds));
}

bool areOtherThreadsGone() { return isDllShutdownInProgress() || exitCode().has_value(); }

void endProcessIfAlone() {
  if (areOtherThreadsGone()) TerminateProcess(GetCurrentProcess(), exitCode().value_or(0));
}

std::optional<Uuid> detail::drawSystemUuid() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return std::nullopt;

  Uuid uuid;
  auto out = uuid.begin();
  const auto putBigEndian = [&out](auto field) {
    for (auto byte = sizeof field; byte-- > 0;)
      *out++ = static_cast<std::uint8_t>(field >> 8 * byte);
  };
  putBigEndian(guid.Data1);
  putBigEndian(guid.Data2);
  putBigEndian(guid.Data3);
  std::ranges::copy(guid.Data4, out);
  return uuid;
}

}  // namespace velmora
