#pragma once

#include "midi/MidiDriver.h"
#include "midi/MidiHandleTable.h"
#include "midi/winmm/WinMmDevices.h"

// The system's MIDI devices through the multimedia functions (winmm.dll), in the system's order
// as they were when last listed. The buffers are the ports' own, handed to the system as they
// are; the system returns them on its thread, where the ports' callback is called with the
// system's messages. Nothing is ever printed.
class WinMmDriver : public MidiDriver {
public:
    WinMmDriver();
    ~WinMmDriver() override;

    void Refresh() override;

    uint32_t OutCount() override { return m_OutDevices.Count(); }
    std::string OutName(uint32_t index) override { return m_OutDevices.Name(index); }
    MidiResult OutOpen(uint32_t index, MidiHandle& handle) override;
    MidiResult OutShortMsg(MidiHandle handle, uint32_t packed) override;
    MidiResult OutPrepare(MidiHandle handle, MidiHeader* header) override;
    MidiResult OutLongMsg(MidiHandle handle, MidiHeader* header) override;
    MidiResult OutUnprepare(MidiHandle handle, MidiHeader* header) override;
    MidiResult OutClose(MidiHandle handle) override;

    uint32_t InCount() override { return m_InDevices.Count(); }
    std::string InName(uint32_t index) override { return m_InDevices.Name(index); }
    MidiResult InOpen(uint32_t index, MidiHandle& handle, InCallback callback,
                      std::uintptr_t instance) override;
    MidiResult InPrepare(MidiHandle handle, MidiHeader* header) override;
    MidiResult InAddBuffer(MidiHandle handle, MidiHeader* header) override;
    MidiResult InStart(MidiHandle handle) override;
    MidiResult InStop(MidiHandle handle) override;
    MidiResult InReset(MidiHandle handle) override;
    MidiResult InUnprepare(MidiHandle handle, MidiHeader* header) override;
    MidiResult InClose(MidiHandle handle) override;

private:
    struct Output;
    struct Input;

    // Runs `step` on the open device, or answers kMidiInvalidHandle.
    template <typename Record, typename Step>
    static MidiResult On(MidiHandleTable<Record>& table, MidiHandle handle, Step&& step);
    // Opens the device listed at `index` for `record`, which the table keeps.
    template <typename Record>
    static MidiResult Open(WinMmDevices& devices, MidiHandleTable<Record>& table, uint32_t index,
                           std::unique_ptr<Record> record, MidiHandle& handle);
    template <typename Record>
    static MidiResult Close(MidiHandleTable<Record>& table, MidiHandle handle);

    WinMmDevices m_OutDevices{WinMmDevices::Direction::kOut};
    WinMmDevices m_InDevices{WinMmDevices::Direction::kIn};
    MidiHandleTable<Output> m_Outputs;
    MidiHandleTable<Input> m_Inputs;
};
