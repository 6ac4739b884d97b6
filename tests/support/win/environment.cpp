/*
 * Sets variables through the wide C runtime call, so that UTF-8 values survive, and uses that to
 * point the user's profile and temporary folders at a given root.
 */
#include "tests/support/environment.h"

#include <cstdlib>

#include "core/utils/unicode.h"

namespace velmora::test {

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  _wputenv(toWide(name + "=" + value).c_str());
}

void redirectUserFolders(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "AppData" / "Roaming");
  for (const char* name : {"USERPROFILE", "TMP", "TEMP"}) {
    setEnvironmentVariable(name, toUtf8(root.native()));
  }
}

}  // namespace velmora::test
