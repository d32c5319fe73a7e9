/*
 * Messages checks the header, then walks the chunks and hands each MTrk to a fresh reader, so
 * running status never carries from one track into the next. A reader steps through its track with
 * m_At, reading a delta time and then an event, and appends each F0 event as a whole message; it
 * stops at the track's end or the first event it cannot read.
 */
#include "voice/MidiFileReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kMinHeaderLength = 6;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kStatusBit = 0x80;
constexpr size_t kMaxNumberBytes = 4;

uint32_t BigEndian(std::span<const uint8_t> bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

bool IsChunk(std::span<const uint8_t> file, size_t at, const char* type) {
    return file.size() - at >= kChunkHeader && std::memcmp(&file[at], type, 4) == 0;
}

// Data bytes after a channel status: one for program change and channel pressure, else two.
size_t ChannelDataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

std::optional<std::vector<std::vector<uint8_t>>> MidiFileReader::Messages(
    std::span<const uint8_t> file) {
    if (!IsChunk(file, 0, "MThd") || BigEndian(file, 4, 4) < kMinHeaderLength ||
        file.size() < kChunkHeader + kMinHeaderLength || BigEndian(file, 8, 2) > 1) {
        return std::nullopt;
    }
    std::vector<std::vector<uint8_t>> messages;
    size_t at = kChunkHeader + BigEndian(file, 4, 4);
    // A chunk longer than what is left is read as far as the file goes.
    while (at < file.size() && file.size() - at >= kChunkHeader) {
        // E.g. a 100-byte file with a chunk at 90 declaring 50 bytes gets length 100 - 90 - 8 = 2.
        const size_t length =
            std::min<size_t>(BigEndian(file, at + 4, 4), file.size() - at - kChunkHeader);
        if (IsChunk(file, at, "MTrk")) {
            MidiFileReader(file.subspan(at + kChunkHeader, length)).ReadTrack(messages);
        }
        at += kChunkHeader + length;
    }
    return messages;
}

void MidiFileReader::ReadTrack(std::vector<std::vector<uint8_t>>& messages) {
    size_t delta = 0;
    while (m_At < m_Track.size() && ReadNumber(delta) && ReadEvent(messages)) {
    }
}

bool MidiFileReader::ReadEvent(std::vector<std::vector<uint8_t>>& messages) {
    if (m_At >= m_Track.size()) {
        return false;
    }
    uint8_t status = m_Track[m_At];
    // A data byte in the status place takes the running status without being consumed; with none
    // set (0) the check below ends the track.
    if (!(status & kStatusBit)) {
        status = m_RunningStatus;
    } else {
        ++m_At;
    }
    std::span<const uint8_t> data;
    if (status == kMeta) {
        m_RunningStatus = 0;
        // Skips the meta type byte, then its counted data.
        return ++m_At <= m_Track.size() && ReadCounted(data);
    }
    if (status == kSysexStart || status == kSysexEnd) {
        m_RunningStatus = 0;
        if (!ReadCounted(data)) {
            return false;
        }
        if (status == kSysexStart) {
            // E.g. F0 05 43 10 4C 00 F7 gives the message F0 43 10 4C 00 F7.
            std::vector<uint8_t>& message = messages.emplace_back(1, kSysexStart);
            message.insert(message.end(), data.begin(), data.end());
            if (data.empty() || data.back() != kSysexEnd) {
                message.push_back(kSysexEnd);
            }
        }
        return true;
    }
    // System statuses other than F0, F7 and FF end the track.
    if (status < kStatusBit || status >= kSysexStart) {
        return false;
    }
    m_RunningStatus = status;
    m_At += ChannelDataBytes(status);
    return m_At <= m_Track.size();
}

bool MidiFileReader::ReadNumber(size_t& value) {
    value = 0;
    for (size_t i = 0; i < kMaxNumberBytes && m_At < m_Track.size(); ++i) {
        const uint8_t byte = m_Track[m_At++];
        // Seven bits per byte, a set high bit meaning more follow: 81 00 gives 128.
        value = value << 7 | (byte & 0x7F);
        if (!(byte & kStatusBit)) {
            return true;
        }
    }
    return false;
}

bool MidiFileReader::ReadCounted(std::span<const uint8_t>& data) {
    size_t length = 0;
    // The length is compared with what remains rather than added to m_At, so a huge value cannot
    // wrap.
    if (!ReadNumber(length) || length > m_Track.size() - m_At) {
        return false;
    }
    data = m_Track.subspan(m_At, length);
    m_At += length;
    return true;
}
