/*
 * Hands an output's messages from the caller's thread to the process callback through a ByteRing,
 * each as a 32-bit length followed by its bytes, and passes an input's events straight to the
 * MidiInQueue. m_Pushed counts the messages handed over and m_Written those written into the port.
 * Each cycle publishes m_Written as m_Gone so that AllGone can compare them, and GiveUp pins
 * m_Gone at its maximum.
 */
#include "midi/jack/JackPort.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <limits>

namespace {

using Length = uint32_t;

// Room for several of the longest dumps with their lengths.
constexpr std::size_t kRingSize = 16384;

}  // namespace

JackPort::JackPort(MidiInQueue* queue, std::size_t maxEvent)
    : m_Queue(queue),
      m_MaxEvent(maxEvent),
      m_Ring(queue == nullptr ? std::make_unique<ByteRing>(kRingSize) : nullptr) {}

bool JackPort::Fits(std::size_t length) const {
    // An input has no ring, so nothing fits. The room counts the length word too: a 10-byte
    // message needs 14 bytes free.
    return m_Ring != nullptr && length > 0 && length <= m_MaxEvent &&
           m_Ring->WriteSpace() >= sizeof(Length) + length;
}

bool JackPort::Push(const uint8_t* data, std::size_t length) {
    if (!Fits(length)) {
        return false;
    }
    const auto size = static_cast<Length>(length);
    m_Ring->Write(&size, sizeof size);
    m_Ring->Write(data, length);
    ++m_Pushed;
    return true;
}

void JackPort::GiveUp() {
    m_Gone = std::numeric_limits<uint64_t>::max();
}

void JackPort::Process(uint32_t frames, uint64_t cycle) {
    void* buffer = jack_port_get_buffer(port, frames);
    if (IsInput()) {
        Deliver(buffer);
        return;
    }
    jack_midi_clear_buffer(buffer);
    if (cycle >= m_HeldUntil.load()) {
        Write(buffer);
    }
    // Never undoes a give-up made meanwhile.
    uint64_t gone = m_Gone.load();
    if (gone != std::numeric_limits<uint64_t>::max()) {
        m_Gone.compare_exchange_strong(gone, m_Written);
    }
}

// Whole messages only, in order; what finds no room waits for the next cycle.
void JackPort::Write(void* buffer) {
    Length size = 0;
    // A message is read only after its whole length is in the ring and its room is reserved in the
    // port, so one that finds no room stays whole for the next cycle.
    while (m_Ring->Peek(&size, sizeof size) && m_Ring->ReadSpace() >= sizeof size + size) {
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size);
        if (event == nullptr) {
            return;
        }
        m_Ring->Read(&size, sizeof size);
        m_Ring->Read(event, size);
        ++m_Written;
    }
}

void JackPort::Deliver(void* buffer) {
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0) {
            m_Queue->Deliver(event.buffer, event.size);
        }
    }
}
