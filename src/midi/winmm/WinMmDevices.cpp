/*
 * Lists the names of the system's MIDI input or output devices through the multimedia functions,
 * keeps a snapshot of them under a mutex, and maps an index into that snapshot to the id the
 * system uses now. Refresh lists without the lock and swaps the result in. Id takes a name and its
 * occurrence number from the snapshot and finds that occurrence in a fresh listing.
 */
#include "midi/winmm/WinMmDevices.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <algorithm>
#include <cstring>

namespace {

// The name a device reports, bounded by its field: a driver need not end it.
template <typename Caps>
std::string NameOf(const Caps& caps) {
    return std::string(caps.szPname, strnlen(caps.szPname, sizeof(caps.szPname)));
}

template <typename Caps>
std::vector<std::string> ListNames(UINT(WINAPI* count)(),
                                   MMRESULT(WINAPI* caps)(UINT_PTR, Caps*, UINT)) {
    std::vector<std::string> names;
    const UINT devices = count();
    for (UINT id = 0; id < devices; ++id) {
        Caps found{};
        // A device that will not describe itself keeps its place, with no name.
        if (caps(id, &found, sizeof(found)) == MMSYSERR_NOERROR) {
            names.push_back(NameOf(found));
        } else {
            names.emplace_back();
        }
    }
    return names;
}

}  // namespace

std::vector<std::string> WinMmDevices::List() const {
    return m_Direction == Direction::kIn ? ListNames(midiInGetNumDevs, midiInGetDevCapsA)
                                         : ListNames(midiOutGetNumDevs, midiOutGetDevCapsA);
}

void WinMmDevices::Refresh() {
    std::vector<std::string> names = List();
    std::lock_guard lock(m_Mutex);
    m_Names = std::move(names);
}

uint32_t WinMmDevices::Count() {
    std::lock_guard lock(m_Mutex);
    return static_cast<uint32_t>(m_Names.size());
}

std::string WinMmDevices::Name(uint32_t index) {
    std::lock_guard lock(m_Mutex);
    return index < m_Names.size() ? m_Names[index] : std::string();
}

std::optional<unsigned> WinMmDevices::Id(uint32_t index) {
    std::string name;
    std::ptrdiff_t place = 0;
    {
        std::lock_guard lock(m_Mutex);
        if (index >= m_Names.size()) {
            return std::nullopt;
        }
        name = m_Names[index];
        // The number of earlier entries with the same name: for a snapshot {A, B, A}, index 2
        // gives place 1, so the second A of the fresh list is chosen even if a new device now sits
        // between them.
        place = std::count(m_Names.begin(), m_Names.begin() + index, name);
    }
    // Listed without the lock, since it calls into the system.
    const std::vector<std::string> now = List();
    for (std::size_t id = 0; id < now.size(); ++id) {
        // place is compared before it drops, so the occurrence found at 0 wins; entries of other
        // names leave it alone, as && stops first.
        if (now[id] == name && place-- == 0) {
            return static_cast<unsigned>(id);
        }
    }
    return std::nullopt;
}
