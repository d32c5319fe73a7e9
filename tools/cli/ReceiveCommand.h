#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "JobCommand.h"
#include "conversation/MessageReceiver.h"
#include "platform/ReceivedFile.h"
#include "voice/VoiceDumpFile.h"

// Listens on a MIDI input and keeps every System Exclusive message in a new .syx file as it
// arrives, listing the voices among them.
class ReceiveCommand : public JobCommand, private MessageReceiver::Sink {
public:
    const char* Name() const override { return "receive"; }
    const char* Usage() const override {
        return "--in DEV -o FILE [--count N] [--timeout SECONDS]";
    }
    int Run(const std::vector<std::string>& args) override;

private:
    int ParseArguments(const std::vector<std::string>& args);
    // Takes messages until the count, the time-out or a signal ends the listening.
    void Listen(MessageReceiver& receiver);
    void OnMessage(std::span<const uint8_t> message) override;
    void OnCutOff(std::span<const uint8_t> partial) override;
    // "N bytes, F0 43 10 5B ..." for a line on standard error.
    static std::string Describe(std::span<const uint8_t> message);

    std::string m_Output;
    uint32_t m_Count = 0;           // 0: no limit
    uint32_t m_TimeoutSeconds = 0;  // 0: never
    ReceivedFile m_File;
    VoiceDumpFile m_Voices;
    int m_Messages = 0;
    bool m_WriteFailed = false;
};
