/*
 * Tests how facts about a Linux machine are read from its system files and how the locale comes
 * from the environment. SystemFiles takes a path prefix, so the fixture gives it a temporary
 * folder in which each test builds a small copy of /etc, /proc and /sys. The files are read at
 * each call, so a test can add one and ask again to see which source wins.
 */
#include <gmock/gmock.h>

#include "core/sysinfo/format.h"
#include "core/sysinfo/posix/systemfiles.h"
#include "core/sysinfo/sysinfo.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora::sysinfo::detail {
namespace {

class SystemFilesTest : public testing::Test {
 protected:
  void put(const std::string& file, const std::string& text) {
    std::filesystem::create_directories((root.path() / file).parent_path());
    // The line end is added because the real files have one too, so the readers must strip it.
    test::writeFile(root.path() / file, text + '\n');
  }

  void putAdapter(const std::string& name, int index, int type, const char* marker) {
    const std::string folder = "sys/class/net/" + name + '/';
    put(folder + "ifindex", std::to_string(index));
    put(folder + "type", std::to_string(type));
    put(folder + "address", "0a:00:00:00:00:0" + std::to_string(index));
    // An empty entry whose mere presence tells the kind of adapter, such as "wireless" or
    // "bridge".
    put(folder + marker, "");
  }

  test::TempDir root;
  // The slash matters, as the prefix is put directly before relative names such as
  // "etc/machine-id".
  const SystemFiles files{root.path().string() + '/'};
};

TEST_F(SystemFilesTest, MakesNothingUp) {
  // systemd keeps this word in the file until an id has been set, so it must not pass for one.
  put("etc/machine-id", "uninitialized");
  put("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: unknown");

  EXPECT_EQ(files.machineId(), "");
  EXPECT_EQ(files.processorName(), "");
  EXPECT_FALSE(files.cpuSpeed());
  EXPECT_FALSE(files.device());
  EXPECT_FALSE(files.ethernetAddress());
  EXPECT_FALSE(files.digitizer());
  EXPECT_FALSE(files.screen());
}

TEST_F(SystemFilesTest, ReadsTheMachineFromItsFiles) {
  // There is no etc/machine-id here, so the D-Bus file is used.
  put("var/lib/dbus/machine-id", "ab12");
  // The key must match as a whole, or "model" would give "2" as the name. Of the two speeds the
  // first counts: 2904.013 MHz are 2,904,013,000 Hz.
  put("proc/cpuinfo", "model\t: 2\nmodel name\t: Fast Chip\ncpu MHz\t\t: 2904.013\ncpu MHz: 800");
  put("proc/self/status", "VmRSS:\t 900 kB\nRssAnon:\t 100 kB\nVmSwap:\t 20 kB");
  put("sys/class/dmi/id/product_name", "Model 9");
  put("sys/class/dmi/id/sys_vendor", "Big Box");
  put("sys/class/drm/card0-DP-1/status", "disconnected");
  put("sys/class/drm/card0-DP-1/modes", "640x480");
  put("sys/class/drm/card0-eDP-1/status", "connected");
  put("sys/class/drm/card0-eDP-1/modes", "1920x1080\n800x600");

  EXPECT_EQ(files.machineId(), "ab12");
  EXPECT_EQ(files.processorName(), "Fast Chip");
  // Anonymous and swapped memory add up, 100 + 20, while VmRSS is left out.
  EXPECT_EQ(files.privateMemory(), 120u);
  // The product version has no file, so nothing follows the last underscore.
  EXPECT_EQ(format(files.device().value()), "Model-9_Big-Box_");
  EXPECT_EQ(format(files.screen().value()), "1920x1080");
  EXPECT_EQ(files.cpuSpeed(), 2'904'013'000u);
  // This file is in kHz, so 5,200,000 becomes 5.2 GHz, and it is preferred to /proc/cpuinfo.
  put("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "5200000");
  EXPECT_EQ(files.cpuSpeed(), 5'200'000'000u);
}

TEST_F(SystemFilesTest, PicksTheFirstWiredAdapterAndPrefersHardware) {
  // Type 772 is the loopback, not Ethernet, which is 1. The next adapter has type 1 but is
  // wireless.
  putAdapter("lo", 1, 772, "flags");
  putAdapter("wlan0", 2, 1, "wireless");
  EXPECT_FALSE(files.ethernetAddress());

  putAdapter("br0", 3, 1, "bridge");
  EXPECT_EQ(format(files.ethernetAddress().value()), "0A-00-00-00-00-03");

  // Among hardware adapters the lowest index wins, not the name: eth1 has 4 and eth0 has 5. The
  // bridge has 3 but no device behind it, so it now loses.
  putAdapter("eth0", 5, 1, "device");
  putAdapter("eth1", 4, 1, "device");
  EXPECT_EQ(format(files.ethernetAddress().value()), "0A-00-00-00-00-04");
}

TEST_F(SystemFilesTest, TellsPensAndTouchScreensFromTouchPads) {
  // The kernel prints this bit mask in hexadecimal words, highest first. With words of 64 bits,
  // 400 in the sixth is bit 5 * 64 + 10 = 330, BTN_TOUCH.
  const std::string touches = "400 0 0 0 0 0";
  put("sys/class/input/event0/device/capabilities/key", touches);
  // 5 sets the bits for a pointer and a button pad but not the one for direct input, so this is a
  // touch pad.
  put("sys/class/input/event0/device/properties", "5");
  EXPECT_EQ(format(files.digitizer().value()), "no pen support; no touch support");

  // 401 adds bit 320, BTN_TOOL_PEN, and the property 2 is the bit for direct input.
  put("sys/class/input/event1/device/capabilities/key", "401 0 0 0 0 0");
  put("sys/class/input/event1/device/properties", "2");
  EXPECT_EQ(format(files.digitizer().value()), "supports pen; no touch support");

  put("sys/class/input/event2/device/capabilities/key", touches);
  put("sys/class/input/event2/device/properties", "2");
  EXPECT_FALSE(files.digitizer()) << "a touch screen that cannot be asked for its touch points";
}

TEST(LocaleTest, ComesFromTheFirstVariableThatIsSet) {
  // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty value counts as not set. The
  // first one set decides even when it names no language: "C.UTF-8" gives nothing although LANG is
  // en_US. Encoding and modifier are cut off, so "de_DE@euro" becomes "de-DE".
  const struct {
    const char* all;
    const char* messages;
    const char* language;
    std::optional<std::string> expected;
  } cases[] = {
      {"", "", "en_US.UTF-8", "en-US"},  {"", "de_DE@euro", "en_US", "de-DE"},
      {"fr", "de_DE", "en_US", "fr"},    {"C.UTF-8", "", "en_US", std::nullopt},
      {"", "", "POSIX", std::nullopt},   {"", "", "", std::nullopt},
      {"", "", "en_\xff", std::nullopt},
  };
  for (const auto& [all, messages, language, expected] : cases) {
    test::setEnvironmentVariable("LC_ALL", all);
    test::setEnvironmentVariable("LC_MESSAGES", messages);
    test::setEnvironmentVariable("LANG", language);
    EXPECT_EQ(getLocale(), expected) << all << ' ' << messages << ' ' << language;
  }
}

}  // namespace
}  // namespace velmora::sysinfo::detail
