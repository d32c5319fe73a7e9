#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The system's MIDI devices of one direction by name, as they were when last listed. A device is
// found again by its name and, among devices of the same name, by its place, so devices that come
// and go meanwhile do not shift it.
class WinMmDevices {
public:
    enum class Direction { kIn, kOut };

    explicit WinMmDevices(Direction direction) : m_Direction(direction) {}

    void Refresh();
    uint32_t Count();
    std::string Name(uint32_t index);  // empty for an invalid index
    // The system's id now of the device listed at `index`; none when it is gone.
    std::optional<unsigned> Id(uint32_t index);

private:
    std::vector<std::string> List() const;

    const Direction m_Direction;
    std::mutex m_Mutex;
    std::vector<std::string> m_Names;
};
