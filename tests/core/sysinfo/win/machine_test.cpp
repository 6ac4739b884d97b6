/*
 * Runs the sysinfo getters against registry values that each test writes itself. SetUp creates a
 * volatile key under HKEY_CURRENT_USER and redirects HKEY_LOCAL_MACHINE to it for this process, so
 * what `set` writes below `root_` is what the getters read. TearDown undoes the redirection and
 * deletes the key. The locale test needs none of this and asks the running system.
 */
#include <windows.h>

#include <gmock/gmock.h>

#include "core/sysinfo/sysinfo.h"
#include "core/utils/guid.h"
#include "core/utils/unicode.h"

namespace velmora::sysinfo {
namespace {

/// For this process, the machine's registry is an empty key of the test's own.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &root_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_), ERROR_SUCCESS);
  }

  void TearDown() override {
    // A null key ends the redirection, and this comes first so that HKEY_LOCAL_MACHINE never
    // points to a closed key. The tree is then deleted by its name under HKEY_CURRENT_USER, which
    // was not redirected.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
  }

  // The registry counts bytes and stores the terminator as part of a REG_SZ, hence the added 1 and
  // the multiplication.
  void set(const wchar_t* key, const wchar_t* name, const std::wstring& text) {
    set(key, name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }

  void set(const wchar_t* key, const wchar_t* name, DWORD number) {
    set(key, name, REG_DWORD, &number, sizeof number);
  }

 private:
  void set(const wchar_t* key, const wchar_t* name, DWORD type, const void* data,
           std::size_t size) {
    HKEY handle = nullptr;
    // Opens the key if an earlier call created it, so several values can share one key.
    ASSERT_EQ(RegCreateKeyExW(root_, key, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeyValueW(handle, nullptr, name, type, data, static_cast<DWORD>(size)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }

  const std::wstring name_ = L"Software\\velmora-test-" + toWide(generateGuid());
  HKEY root_ = nullptr;
};

constexpr wchar_t kClient[] = LR"(SOFTWARE\Microsoft\SQMClient)";
constexpr wchar_t kBios[] = LR"(HARDWARE\DESCRIPTION\System\BIOS)";
constexpr wchar_t kProcessor[] = LR"(HARDWARE\DESCRIPTION\System\CentralProcessor\0)";

TEST_F(RegistryTest, ReadsTheMachineFromTheRegistry) {
  set(kClient, L"MachineId", L"{AB-12} ");
  set(kBios, L"SystemManufacturer", L"Big B\u00f6x");
  set(kBios, L"SystemFamily", L"Line 1");
  set(kBios, L"SystemProductName", L"Model 9");
  set(kProcessor, L"ProcessorNameString", L"Fast Chip ");
  set(kProcessor, L"~MHz", 5200);

  EXPECT_EQ(getMachineId(), "AB-12");
  // The order is product, manufacturer, family. Blanks inside a part become hyphens, underscores
  // join the parts, and the umlaut arrives as two UTF-8 bytes.
  EXPECT_EQ(getDeviceName(), "Model-9_Big-B\xc3\xb6x_Line-1");
  EXPECT_EQ(getProcessorName(), "Fast Chip ");
  // 5200 MHz times 1,000,000 does not fit into 32 bits.
  EXPECT_EQ(getCpuSpeed(), 5'200'000'000u);
}

TEST_F(RegistryTest, AValueThatIsMissingOrOfAnotherTypeIsUnknown) {
  set(kClient, L"MachineId", 7);
  set(kProcessor, L"~MHz", L"1");

  EXPECT_EQ(getMachineId(), std::nullopt);
  // Three empty parts still leave their two separators.
  EXPECT_EQ(getDeviceName(), "__");
  EXPECT_EQ(getProcessorName(), std::nullopt);
  EXPECT_EQ(getCpuSpeed(), std::nullopt);
}

TEST(LocaleTest, IsALanguageTag) {
  EXPECT_THAT(getLocale(), testing::Optional(testing::ContainsRegex(R"(^\w\w\w?-\w+)")));
}

}  // namespace
}  // namespace velmora::sysinfo
