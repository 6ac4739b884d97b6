/*
 * Gives the tests the Windows way to load a library, find its exports, count this process's
 * threads and tell how an exit treats them.
 */
#include "tests/e2e/platform.h"

#include <windows.h>

#include <tlhelp32.h>

#include "core/utils/win/handle.h"

namespace velmora::test {

void ModuleCloser::operator()(void* module) const { FreeLibrary(static_cast<HMODULE>(module)); }

Module loadModule(const std::filesystem::path& file) {
  return Module(LoadLibraryW(std::filesystem::absolute(file).c_str()));
}

AnyFunction findExport(const Module& module, const char* name) {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(module.get()), name));
}

std::size_t countThreads() {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 thread{};
  // Thread32First fails unless the size is set.
  thread.dwSize = sizeof thread;
  std::size_t count = 0;
  for (BOOL found = Thread32First(snapshot.get(), &thread); found;
       found = Thread32Next(snapshot.get(), &thread)) {
    // The snapshot lists the threads of every process, so only those with our id are counted.
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  }
  return count;
}

// ExitProcess ends all other threads before it tells the libraries of the exit.
bool exitEndsThreadsFirst() { return true; }

}  // namespace velmora::test
