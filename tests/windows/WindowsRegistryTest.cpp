/*
 * Tests how Settings is stored in the Windows registry by reading the raw values directly and
 * comparing their type and bytes. Each test begins and ends with both settings trees deleted, so a
 * test sees only what it writes itself. Writes are expected under the user's VirtualStore copy of
 * the machine key, and the machine key itself is only read. A value stored in the user's key takes
 * precedence over the same value in the machine key. A value of the wrong size loads as the
 * default.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Settings.h"

namespace {

constexpr char kUserKey[] =
    "Software\\Classes\\VirtualStore\\MACHINE\\Software\\Sonavist\\Settings";
constexpr char kMachineKey[] = "Software\\Sonavist\\Settings";

// Type and bytes of one stored value. The defaulted == compares both, and Raw{} (REG_NONE, no
// bytes) stands for "not there".
struct Raw {
    DWORD type = REG_NONE;
    std::vector<uint8_t> bytes;
    bool operator==(const Raw&) const = default;
};

// What the registry itself holds, read past the program's own code.
Raw Read(HKEY root, const char* key, const char* name) {
    // RRF_RT_ANY accepts every value type, and RRF_NOEXPAND returns expandable strings unexpanded.
    // With a 256-byte buffer, a missing key or value, or a value longer than that, gives Raw{}.
    Raw raw;
    DWORD size = 256;
    raw.bytes.resize(size);
    if (RegGetValueA(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &raw.type, raw.bytes.data(),
                     &size) != ERROR_SUCCESS) {
        return {};
    }
    // The buffer is trimmed to the size reported. For REG_SZ that size counts the terminating
    // zero, which is why the expected strings end in 0.
    raw.bytes.resize(size);
    return raw;
}

// Four little-endian bytes as REG_BINARY. For example, 300 (0x12C) gives {0x2C, 0x01, 0, 0}, and
// 0xFFFFFFFF gives four 0xFF bytes, which is what a saved -1 must produce.
Raw Number(uint32_t value) {
    return {REG_BINARY,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
}

class WindowsRegistryTest : public testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    // The return codes are ignored because deleting a tree that is already absent simply fails,
    // which leaves the state wanted.
    static void Forget() {
        RegDeleteTreeA(HKEY_CURRENT_USER,
                       "Software\\Classes\\VirtualStore\\MACHINE\\Software\\Sonavist");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Sonavist");
    }
};

TEST_F(WindowsRegistryTest, FirstRunKeepsTheDialogsStateAndStoresTheDriveRoot) {
    Settings settings;
    // A value set before Load with nothing stored survives Load, so Load leaves fields alone when
    // it finds no value.
    settings.m_DeviceNo = 9;
    Settings::Load(settings);
    EXPECT_EQ(settings.m_DeviceNo, 9u);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kUserKey, "Path"), (Raw{REG_SZ, {'C', ':', '\\', 0}}));
    EXPECT_EQ(Settings::Defaults().m_CurrentFolder, "C:\\");
}

TEST_F(WindowsRegistryTest, NineValuesKeepTheirBytesInTheUsersVirtualStore) {
    const Settings saved{"D:\\Banks\\", 2, -1, 40, 300, 17, 1, "In A", ""};
    Settings::Save(saved);
    const std::vector<std::pair<const char*, Raw>> expected = {
        {"Path", {REG_SZ, {'D', ':', '\\', 'B', 'a', 'n', 'k', 's', '\\', 0}}},
        {"midiin", Number(2)},
        {"midiout", Number(0xFFFFFFFF)},
        {"delay", Number(40)},
        {"mididelay", Number(300)},
        {"deviceno", Number(17)},
        {"keepontop", Number(1)},
        {"midiinname", {REG_SZ, {'I', 'n', ' ', 'A', 0}}},
        {"midioutname", {REG_SZ, {0}}},
    };
    for (const auto& [name, raw] : expected) {
        EXPECT_EQ(Read(HKEY_CURRENT_USER, kUserKey, name), raw) << name;
    }
    // The machine key is never created here, so Read gives Raw{}.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, "Path"), Raw{})
        << "the machine's key is not written";
    Settings loaded;
    Settings::Load(loaded);
    EXPECT_EQ(loaded, saved);
}

TEST_F(WindowsRegistryTest, AMachineWideValueCountsUntilTheUserHasOne) {
    HKEY machine = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMachineKey, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &machine, nullptr),
              ERROR_SUCCESS);
    const Raw five = Number(5);
    // Both values go only into the machine key. Their 4 bytes match Number's size.
    RegSetValueExA(machine, "deviceno", 0, REG_BINARY, five.bytes.data(), 4);
    RegSetValueExA(machine, "delay", 0, REG_BINARY, five.bytes.data(), 4);
    RegCloseKey(machine);

    Settings settings;
    Settings::Load(settings);
    EXPECT_EQ(settings.m_DeviceNo, 5u);
    EXPECT_EQ(settings.m_MidiDelay, Settings::Defaults().m_MidiDelay) << "absent everywhere";

    settings.m_DeviceNo = 6;
    Settings::Save(settings);
    // Save wrote 6 to the user key only, so the machine's 5 stays, and the next Load must prefer
    // the user's 6.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, "deviceno"), five);
    Settings again;
    Settings::Load(again);
    EXPECT_EQ(again.m_DeviceNo, 6u);
    EXPECT_EQ(again.m_SysexDelay, settings.m_SysexDelay);
}

TEST_F(WindowsRegistryTest, AValueOfTheWrongSizeReadsAsTheDefault) {
    Settings::Save(Settings::Defaults());
    HKEY user = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kUserKey, 0, KEY_SET_VALUE, &user), ERROR_SUCCESS);
    const uint8_t three[] = {1, 2, 3};
    // Three bytes where a number takes four. The 300-character Path, plus its terminator, is also
    // oversized. Load must fall back to the defaults for both.
    RegSetValueExA(user, "deviceno", 0, REG_BINARY, three, sizeof three);
    const std::string longPath(300, 'x');
    RegSetValueExA(user, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(longPath.c_str()),
                   static_cast<DWORD>(longPath.size() + 1));
    RegCloseKey(user);
    Settings settings;
    Settings::Load(settings);
    EXPECT_EQ(settings.m_DeviceNo, Settings::Defaults().m_DeviceNo);
    EXPECT_EQ(settings.m_CurrentFolder, Settings::Defaults().m_CurrentFolder);
}

}  // namespace
