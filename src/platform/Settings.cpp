/*
 * Loads and saves the dialog's nine settings under the key kKeyPath in the machine-wide root,
 * through SettingsStore, with Defaults() standing in for any value the key lacks. Load creates the
 * key on a first run and leaves the caller's settings untouched. Save opens or creates the key and
 * writes each value in turn.
 */
#include "platform/Settings.h"

#include "platform/HomeFolder.h"
#include "platform/SettingsStore.h"

namespace {

SettingsStore MachineStore() {
    SettingsStore store;
    // All settings use the LocalMachine root. On Windows that means the user's virtual store, and
    // elsewhere it means the file HKEY_LOCAL_MACHINE.reg.
    store.SelectRoot(RegistryRoot::LocalMachine);
    return store;
}

}  // namespace

Settings Settings::Defaults() {
    // In field order: folder, MIDI In 1, MIDI Out 1, SysEx delay 25 ms, MIDI delay 500 ms, device
    // 1, not on top, and no device names. These defaults differ from the member initialisers, such
    // as -1 for no selection.
    return {DefaultFolder(), 1, 1, 25, 500, 1, 0, {}, {}};
}

std::string Settings::DefaultFolder() {
#ifdef _WIN32
    return "C:\\";
#else
    std::string folder = HomeFolder();
    // An empty home folder becomes "/".
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    return folder;
#endif
}

void Settings::Load(Settings& settings) {
    SettingsStore store = MachineStore();
    // The first call opens an existing key only. The second call, with true, creates the key.
    if (!store.OpenKey(kKeyPath, false)) {
        if (store.OpenKey(kKeyPath, true)) {
            store.PutString("Path", DefaultFolder());
        }
        return;
    }
    const Settings defaults = Defaults();
    settings.m_CurrentFolder = store.GetString("Path", defaults.m_CurrentFolder);
    settings.m_MidiIn =
        static_cast<int32_t>(store.GetNumber("midiin", static_cast<uint32_t>(defaults.m_MidiIn)));
    settings.m_MidiOut =
        static_cast<int32_t>(store.GetNumber("midiout", static_cast<uint32_t>(defaults.m_MidiOut)));
    settings.m_SysexDelay = store.GetNumber("delay", defaults.m_SysexDelay);
    settings.m_MidiDelay = store.GetNumber("mididelay", defaults.m_MidiDelay);
    settings.m_DeviceNo = store.GetNumber("deviceno", defaults.m_DeviceNo);
    settings.m_KeepOnTop = store.GetFlag("keepontop", defaults.m_KeepOnTop);
    settings.m_MidiInName = store.GetString("midiinname", defaults.m_MidiInName);
    settings.m_MidiOutName = store.GetString("midioutname", defaults.m_MidiOutName);
}

void Settings::Save(const Settings& settings) {
    SettingsStore store = MachineStore();
    if (!store.OpenKey(kKeyPath, true)) {
        return;
    }
    store.PutString("Path", settings.m_CurrentFolder);
    store.PutNumber("midiin", static_cast<uint32_t>(settings.m_MidiIn));
    store.PutNumber("midiout", static_cast<uint32_t>(settings.m_MidiOut));
    store.PutNumber("deviceno", settings.m_DeviceNo);
    store.PutNumber("delay", settings.m_SysexDelay);
    store.PutNumber("mididelay", settings.m_MidiDelay);
    store.PutFlag("keepontop", settings.m_KeepOnTop);
    store.PutString("midiinname", settings.m_MidiInName);
    store.PutString("midioutname", settings.m_MidiOutName);
}
