#include <gmock/gmock.h>

#include "tests/support/childprocess.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

#ifdef __SANITIZE_THREAD__
// Boost.Regex passes its scratch blocks from thread to thread through atomics that lie in its
// compiled library, where the sanitizer cannot see them.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions() {
  return "race:boost::re_detail_*::perl_matcher\n";
}
#endif

int main(int argc, char** argv) {
  using namespace velmora::test;

  if (const auto exitCode = detail::playRequestedRole({argv, argv + argc})) return *exitCode;

  // Static, so that it is removed only after whatever the engine does at exit.
  static const TempDir sandbox;
  redirectUserFolders(sandbox.path());

  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
