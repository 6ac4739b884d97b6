/*
 * Edits the process environment in place; the home and temporary folders become root itself, cache
 * and data its subfolders, none of them created here.
 */
#include "tests/support/environment.h"

#include <cstdlib>

namespace velmora::test {

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name.c_str());
  } else {
    // The 1 replaces an existing value.
    setenv(name.c_str(), value.c_str(), 1);
  }
}

void redirectUserFolders(const std::filesystem::path& root) {
  setEnvironmentVariable("HOME", root);
  setEnvironmentVariable("TMPDIR", root);
  setEnvironmentVariable("XDG_CACHE_HOME", root / "cache");
  setEnvironmentVariable("XDG_DATA_HOME", root / "data");
}

}  // namespace velmora::test
