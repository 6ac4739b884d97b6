#include <gmock/gmock.h>

#include "tests/support/childprocess.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

int main(int argc, char** argv) {
  using namespace velmora::test;

  if (const auto exitCode = detail::playRequestedRole({argv, argv + argc})) return *exitCode;

  // Static, so that it is removed only after whatever the engine does at exit.
  static const TempDir sandbox;
  redirectUserFolders(sandbox.path());

  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
