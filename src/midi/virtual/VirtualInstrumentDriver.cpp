/*
 * Simulates the cable pair between the program and a VirtualInstrument. Every message sent to the
 * output, and every message the instrument sends back, is stamped with the moment its last byte
 * would arrive and put on one time-ordered timeline. Each direction keeps its own cable-free time,
 * so a message queued while an earlier one is still on that cable starts only when that one ends.
 * A worker thread started in the constructor sleeps until the earliest entry is due, then hands
 * it, outside the lock, to the instrument or to every open input. A reply from the instrument goes
 * back on the timeline after the instrument's latency.
 */
#include "midi/virtual/VirtualInstrumentDriver.h"

#include <utility>

#include "midi/MidiShortMessage.h"

VirtualInstrumentDriver::VirtualInstrumentDriver(std::shared_ptr<VirtualInstrument> instrument)
    : m_Instrument(std::move(instrument)), m_Thread([this] { Run(); }) {}

VirtualInstrumentDriver::~VirtualInstrumentDriver() {
    {
        std::lock_guard lock(m_Mutex);
        // Set under the lock so the worker cannot check the flag, miss this notify and then wait
        // forever.
        m_Stopping = true;
    }
    m_Changed.notify_all();
    // Joined before any member is destroyed, so a Carry already running finishes first.
    m_Thread.join();
}

std::string VirtualInstrumentDriver::OutName(uint32_t index) {
    return index == 0 ? kDeviceName : "";
}

MidiResult VirtualInstrumentDriver::OutOpen(uint32_t index, MidiHandle& handle) {
    if (index != 0) {
        return kMidiBadDeviceId;
    }
    handle = m_Outputs.Open(std::make_unique<MidiOutputTable::Output>());
    return kMidiOk;
}

MidiResult VirtualInstrumentDriver::OutShortMsg(MidiHandle handle, uint32_t packed) {
    if (m_Outputs.Find(handle) == nullptr) {
        return kMidiInvalidHandle;
    }
    uint8_t bytes[3];
    const std::size_t length = MidiShortMessage::Unpack(packed, bytes);
    std::lock_guard lock(m_Mutex);
    // A short message shares the instrument's MIDI In with long ones: sent while a long dump is
    // still on the cable, it arrives three byte times after the dump ends.
    Schedule(Arrival(length, Clock::now(), m_InCableFree), {true, {bytes, bytes + length}},
             m_InCableFree);
    return kMidiOk;
}

MidiResult VirtualInstrumentDriver::OutLongMsg(MidiHandle handle, MidiHeader* header) {
    MidiOutputTable::Output* output = m_Outputs.Find(handle);
    if (output == nullptr) {
        return kMidiInvalidHandle;
    }
    if (header == nullptr || header->data == nullptr) {
        return kMidiInvalidParam;
    }
    std::lock_guard lock(m_Mutex);
    const auto arrival = Arrival(header->bufferLength, Clock::now(), m_InCableFree);
    // The queue is given the same arrival time the transfer is scheduled for; a refused header is
    // not scheduled and leaves the cable time as it was.
    const MidiResult result = output->queue.Accept(header, arrival);
    if (result == kMidiOk) {
        Schedule(arrival, {true, {header->data, header->data + header->bufferLength}},
                 m_InCableFree);
    }
    return result;
}

std::string VirtualInstrumentDriver::InName(uint32_t index) {
    return OutName(index);
}

MidiResult VirtualInstrumentDriver::InOpen(uint32_t index, MidiHandle& handle, InCallback callback,
                                           std::uintptr_t instance) {
    if (index != 0) {
        return kMidiBadDeviceId;
    }
    if (callback == nullptr) {
        return kMidiInvalidParam;
    }
    handle = m_Inputs.Open(std::make_unique<MidiInputTable::Input>(callback, instance));
    return kMidiOk;
}

void VirtualInstrumentDriver::Transmit(const std::vector<std::vector<uint8_t>>& messages,
                                       std::chrono::milliseconds gap) {
    std::lock_guard lock(m_Mutex);
    Clock::time_point from = Clock::now();
    for (const std::vector<uint8_t>& message : messages) {
        Schedule(Arrival(message.size(), from, m_OutCableFree), {false, message}, m_OutCableFree);
        // With a byte time set to 320 µs and a 50 ms gap, two 100-byte messages arrive at now+32
        // ms and now+114 ms, because the second starts at now+82 ms.
        from = m_OutCableFree + gap;
    }
}

void VirtualInstrumentDriver::SetByteTime(std::chrono::microseconds byteTime) {
    std::lock_guard lock(m_Mutex);
    m_ByteTime = byteTime;
}

VirtualInstrumentDriver::Clock::time_point VirtualInstrumentDriver::Arrival(
    std::size_t bytes, Clock::time_point from, Clock::time_point cableFree) const {
    // Bytes start at the later of sending and the cable freeing up: sent at 10 ms onto a cable
    // busy until 40 ms, 3 bytes at 320 µs arrive at 40.96 ms.
    return std::max(from, cableFree) + m_ByteTime * static_cast<int64_t>(bytes);
}

void VirtualInstrumentDriver::Schedule(Clock::time_point arrival, Transfer transfer,
                                       Clock::time_point& cableFree) {
    cableFree = arrival;
    // A multimap keeps equal arrival times in the order they were scheduled; the notify wakes a
    // worker waiting for a later entry.
    m_Timeline.emplace(arrival, std::move(transfer));
    m_Changed.notify_all();
}

void VirtualInstrumentDriver::Run() {
    std::unique_lock lock(m_Mutex);
    while (!m_Stopping) {
        if (m_Timeline.empty()) {
            m_Changed.wait(lock);
            continue;
        }
        const auto first = m_Timeline.begin();
        if (Clock::now() < first->first) {
            m_Changed.wait_until(lock, first->first);
            // Looping back rechecks m_Stopping and re-reads the front, which may now be an earlier
            // entry or may be gone after a spurious wakeup.
            continue;
        }
        const Transfer transfer = std::move(first->second);
        m_Timeline.erase(first);
        // Taken off the timeline before unlocking, so other threads can schedule while it is
        // carried; Carry locks m_Mutex itself to schedule a reply.
        lock.unlock();
        Carry(transfer);
        lock.lock();
    }
}

void VirtualInstrumentDriver::Carry(const Transfer& transfer) {
    // From the instrument: every open input gets the same bytes.
    if (!transfer.toInstrument) {
        m_Inputs.ForEach([&](MidiInputTable::Input& input) {
            input.queue.DeliverLong(transfer.bytes.data(), transfer.bytes.size());
        });
        return;
    }
    // Called without the driver's lock; a reply is scheduled only when Receive asks for one.
    auto outcome = m_Instrument->Receive(transfer.bytes.data(), transfer.bytes.size());
    if (!outcome.reply.empty()) {
        // The latency counts from when the last byte has reached the instrument, and the reply
        // then still travels at cable speed.
        const auto from = Clock::now() + m_Instrument->Latency();
        std::lock_guard lock(m_Mutex);
        const auto arrival = Arrival(outcome.reply.size(), from, m_OutCableFree);
        Schedule(arrival, {false, std::move(outcome.reply)}, m_OutCableFree);
    }
}
