/*
 * Tests the text form of the system facts on fixed values, then asks the machine that runs the
 * tests. What the machine will answer is unknown, so the text facts are matched against patterns
 * and the numbers against lower bounds. Facts that a machine may lack are skipped when absent. The
 * last test allocates a known amount of memory to prove the unit of the process's memory.
 */
#include "core/sysinfo/sysinfo.h"

#include <gmock/gmock.h>

#include <regex>
#include <thread>

#include "core/sysinfo/format.h"

namespace velmora::sysinfo {
namespace {

using namespace detail;
using testing::Optional;

TEST(SysinfoTest, WritesTheFactsAsTheServiceExpectsThem) {
  // Braces and blanks are dropped from a machine id, but blanks inside a device's parts become
  // hyphens. The three parts keep both underscores even when empty, hence "__". Either touch or a
  // number of touch points is enough to count as touch support.
  const std::pair<std::string, const char*> cases[] = {
      {formatMachineId("{AB-12} "), "AB-12"},
      {formatMachineId("{ }\t"), ""},
      {format(Device{"Model 9", "Big Box", "Line\t1"}), "Model-9_Big-Box_Line-1"},
      {format(Device{}), "__"},
      {format(MacAddress{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe}), "00-1A-2B-3C-4D-FE"},
      {format(Digitizer{.pen = true}), "supports pen; no touch support"},
      {format(Digitizer{.touch = true}), "no pen support; supports touch with 0 touch points"},
      {format(Digitizer{.touchPoints = 10}), "no pen support; supports touch with 10 touch points"},
      {format(Screen{1920, 1080}), "1920x1080"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(SysinfoTest, DescribesThisMachine) {
  const struct {
    std::optional<std::string> text;
    const char* pattern;
    // False unless given, so just the platform and the OS version must have a value. If one of
    // them is missing, the empty text fails its pattern.
    bool alwaysKnown = false;
  } facts[] = {
      {getPlatform(), "(Win|Linux)-(x86:32|x64:64|ARM:32|ARM64:64)", true},
      {getOSVersion(), R"(\d+(\.\d+){2,})", true},
      {getMachineId(), "[-0-9a-fA-F]{32,36}"},
      {getDeviceName(), R"(\S*_\S*_\S*)"},
      {getPrimaryMACAddress(), "([0-9A-F]{2}-){5}[0-9A-F]{2}"},
      {getProcessorName(), "[[:print:]]+"},
      {getPenTouchSupport(), ".*pen.*; .*touch.*"},
      {getScreenResolution(), R"(\d+x\d+)"},
  };
  for (const auto& [text, pattern, alwaysKnown] : facts) {
    if (!text && !alwaysKnown) continue;
    // regex_match compares the whole text, so anything extra before or after the pattern fails.
    EXPECT_TRUE(std::regex_match(text.value_or(""), std::regex(pattern)))
        << text.value_or("nothing") << " for " << pattern;
  }

  constexpr std::uint64_t kMillion = 1'000'000;
  // hardware_concurrency() may return 0 when it does not know, and the comparison still holds
  // then.
  EXPECT_THAT(getProcessorCount(), Optional(testing::Ge(std::thread::hardware_concurrency())));
  EXPECT_THAT(getRAMSize(), Optional(testing::Gt(500 * kMillion)));
  EXPECT_THAT(getDiskSize(), Optional(testing::Gt(500 * kMillion)));
  // The speed may be unknown, in a virtual machine for example, so it is checked just when there
  // is one.
  if (const auto hertz = getCpuSpeed()) {
    EXPECT_GT(*hertz, 100 * kMillion);
  }
}

TEST(SysinfoTest, CountsTheMemoryOfTheProcessInKibibytes) {
  // The growth expected from the 64 MiB below: 65,536 KiB.
  constexpr double kKibibytes = 64 * 1024;
  const double before = getProcessMemory();
  // Filling the string writes to its pages. Memory that is merely reserved might not count as used
  // by the process.
  const std::string ballast(std::size_t{64} << 20, 'x');
  const double growth = getProcessMemory() - before;
  EXPECT_GT(growth, kKibibytes * 0.9);
  // The bounds are about 58,982 and 1,048,576. Bytes would give some 67 million and mebibytes 64,
  // so either wrong unit fails.
  EXPECT_LT(growth, kKibibytes * 16) << "which leaves room for a sanitizer's own";
}

}  // namespace
}  // namespace velmora::sysinfo
