#include "tests/e2e/platform.h"

#include <dlfcn.h>

#include "tests/support/tempdir.h"

#ifdef __SANITIZE_ADDRESS__
// The leak checker guesses the size of a loaded library's thread-local block from its address, and
// crashes when it guesses wrong. It scans those blocks without this too.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

namespace velmora::test {

void ModuleCloser::operator()(void* module) const { dlclose(module); }

Module loadModule(const std::filesystem::path& file) {
  return Module(dlopen(file.c_str(), RTLD_NOW));
}

AnyFunction findExport(const Module& module, const char* name) {
  return reinterpret_cast<AnyFunction>(dlsym(module.get(), name));
}

std::size_t countThreads() { return namesIn("/proc/self/task").size(); }

bool exitEndsThreadsFirst() { return false; }

}  // namespace velmora::test
