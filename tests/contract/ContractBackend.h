#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "midi/MidiDriver.h"

// The backends the driver contract runs against, and the instrument at the far end of each.

using Bytes = std::vector<uint8_t>;

// Polls until `done` holds; the limit only guards against a hang.
bool WaitFor(const std::function<bool()>& done);

// The instrument at the other end of one backend.
class FarEnd {
public:
    virtual ~FarEnd() = default;
    virtual MidiDriver& Driver() = 0;
    // The devices the program sends on and listens to; -1 when not listed.
    virtual int32_t OutIndex() = 0;
    virtual int32_t InIndex() = 0;
    // False for a real instrument, whose memory the test cannot read.
    virtual bool SeesArrivals() { return true; }
    // The System Exclusive messages it has received, once it has `count` of them.
    virtual std::vector<Bytes> Received(std::size_t count) = 0;
    // What it made of each other message it received, in order, once there are `count`.
    virtual std::vector<std::string> Heard(std::size_t count) = 0;
    // Goes away for good (where the backend's table row says it can).
    virtual void Vanish() = 0;
};

struct Backend {
    const char* name;
    bool canVanish;
    // Why it cannot run on this machine; empty when it can.
    std::function<std::string()> missing;
    std::function<std::unique_ptr<FarEnd>()> make;
};

void PrintTo(const Backend& backend, std::ostream* os);

// The System Exclusive messages among `messages`, once there are `count` of them (polled).
std::vector<Bytes> WaitSysex(const std::function<std::vector<Bytes>()>& messages,
                             std::size_t count);

// What the instrument makes of each message other than System Exclusive among `messages`, once
// there are `count` of them (polled).
std::vector<std::string> WaitHeard(const std::function<std::vector<Bytes>()>& messages,
                                   std::size_t count);
// What the instrument makes of one message other than System Exclusive.
std::string Described(const Bytes& message);

// The built-in instrument, in this process, on every platform.
Backend VirtualBackend();
// This platform's backends, in the order the test runs them (one file per platform).
std::vector<Backend> ContractBackends();
