#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The System Exclusive events of a Standard MIDI File of format 0 or 1, as whole messages (F0
// added in front, F7 at the end when the event has none), track by track in file order. F7
// escape events carry no message. A track whose events run past its end or break the file's
// rules ends there; what came before it is kept.
class MidiFileReader {
public:
    // None when the bytes do not start with the header of a format 0 or 1 file.
    static std::optional<std::vector<std::vector<uint8_t>>> Messages(std::span<const uint8_t> file);

private:
    explicit MidiFileReader(std::span<const uint8_t> track) : m_Track(track) {}

    void ReadTrack(std::vector<std::vector<uint8_t>>& messages);
    // One event after its delta time; false when the track cannot go on.
    bool ReadEvent(std::vector<std::vector<uint8_t>>& messages);
    // Reads a variable-length quantity of at most four bytes.
    bool ReadNumber(size_t& value);
    // Reads a length and steps over that many bytes, giving their place.
    bool ReadCounted(std::span<const uint8_t>& data);

    std::span<const uint8_t> m_Track;
    size_t m_At = 0;
    uint8_t m_RunningStatus = 0;
};
