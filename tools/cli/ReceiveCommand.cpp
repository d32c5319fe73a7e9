/*
 * Records System Exclusive messages from one MIDI input into a new file. Run parses the options,
 * finds the device, creates the file and listens, and the receiver calls OnMessage or OnCutOff for
 * each message. OnMessage appends the message to the file, adds it to m_Voices and prints a row or
 * a note. Listening ends on the count, on a silence as long as the time-out, on a stop request or
 * on a failed write. The exit status is 0 only when listening completed, every write succeeded and
 * at least one voice was kept.
 */
#include "ReceiveCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CliArguments.h"
#include "TerminalText.h"
#include "midi/MidiSystem.h"
#include "platform/StopRequest.h"
#include "voice/EXException.h"
#include "voice/VoiceDump.h"

namespace {

// Upper bounds for --count and --timeout; 86400 s is one day.
constexpr uint32_t kMaxCount = 1000000;
constexpr uint32_t kMaxTimeoutSeconds = 86400;
// Each Take waits at most this long, so a stop request or the time-out is noticed within about 100
// ms.
constexpr uint32_t kPollMs = 100;
constexpr size_t kBytesShown = 8;

}  // namespace

// Calls CliCommand::ParseArguments directly instead of ParseOptions, so only --in, -o, --count and
// --timeout are accepted. The settings keep their defaults apart from the devices.
int ReceiveCommand::ParseArguments(const std::vector<std::string>& args) {
    std::string count, timeout;
    std::vector<std::string> positional;
    const CliArguments options = CliArguments()
                                     .Value("--in", "DEV", m_InDevice)
                                     .Value("-o", "FILE", m_Output)
                                     .Value("--count", "N", count)
                                     .Value("--timeout", "SECONDS", timeout);
    if (const int status = CliCommand::ParseArguments(options, args, positional)) {
        return status;
    }
    if (!positional.empty()) {
        return UsageError("unexpected argument " + positional.front());
    }
    // A count of 0 and a time-out of 0 keep their meanings of no limit and never.
    if (!ParseNumber("--count", count, kMaxCount, "", m_Count) ||
        !ParseNumber("--timeout", timeout, kMaxTimeoutSeconds, " s", m_TimeoutSeconds)) {
        return 2;
    }
    // Unlike the job commands, receive requires --in, so it never listens to the virtual
    // instrument by default.
    if (m_InDevice.empty() || m_Output.empty()) {
        return UsageError(m_InDevice.empty() ? "--in DEV is missing" : "-o FILE is missing");
    }
    return 0;
}

int ReceiveCommand::Run(const std::vector<std::string>& args) {
    if (const int status = ParseArguments(args)) {
        return status;
    }
    if (const int status = FindDevices()) {
        return status;
    }
    // Create refuses an existing path, so an earlier recording is never overwritten; EEXIST gets
    // its own wording.
    if (!m_File.Create(m_Output)) {
        std::fprintf(stderr, "sonavist-cli: cannot make %s: %s\n", m_Output.c_str(),
                     errno == EEXIST ? "it exists, and is left as it was" : std::strerror(errno));
        return 1;
    }
    // Ctrl-C and a request to end stop the listening as the count or the time-out do.
    StopRequest::Catch();
    MessageReceiver receiver(*this);
    const bool listened = EXException::Catch(
        [&] {
            receiver.Open(m_Settings.m_MidiIn);
            std::fprintf(stderr, "sonavist-cli: listening on %s\n",
                         TerminalText::Utf8(MidiSystem::Driver().InName(
                                                static_cast<uint32_t>(m_Settings.m_MidiIn)))
                             .c_str());
            Listen(receiver);
            receiver.Close();
        },
        ReportError);
    // The file is removed only when listening failed before any message was written; messages from
    // before a failure are kept.
    if (m_Messages == 0 && !listened) {
        m_File.Remove();
    }
    // The voices counted include the dumps past the file's limit, which were written but not
    // listed.
    std::fprintf(stderr, "sonavist-cli: %d voice%s among %d message%s in %s\n",
                 m_Voices.VoiceCount() + m_Voices.DumpsLeftOut(),
                 m_Voices.VoiceCount() + m_Voices.DumpsLeftOut() == 1 ? "" : "s", m_Messages,
                 m_Messages == 1 ? "" : "s", m_Output.c_str());
    return listened && !m_WriteFailed && m_Voices.VoiceCount() > 0 ? 0 : 1;
}

void ReceiveCommand::Listen(MessageReceiver& receiver) {
    using Clock = std::chrono::steady_clock;
    // The time-out counts from the last message taken, not from the start. With --timeout 5 and a
    // message every 3 s, listening stays open.
    const auto timeout = std::chrono::seconds(m_TimeoutSeconds);
    auto quietSince = Clock::now();
    // Counted as in the summary, so --count N also counts the dumps left out of the list.
    const auto voices = [this] { return m_Voices.VoiceCount() + m_Voices.DumpsLeftOut(); };
    while (!StopRequest::Made() && !m_WriteFailed &&
           (m_Count == 0 || voices() < static_cast<int>(m_Count))) {
        if (receiver.Take(kPollMs)) {
            quietSince = Clock::now();
        } else if (m_TimeoutSeconds > 0 && Clock::now() - quietSince >= timeout) {
            return;
        }
    }
}

void ReceiveCommand::OnMessage(std::span<const uint8_t> message) {
    // After a write has failed, later messages are neither written nor counted, so m_Messages
    // matches what the file holds.
    if (m_WriteFailed) {
        return;
    }
    if (!m_File.Append(message)) {
        std::fprintf(stderr, "sonavist-cli: cannot write %s: %s\n", m_Output.c_str(),
                     std::strerror(errno));
        m_WriteFailed = true;
        return;
    }
    ++m_Messages;
    const VoiceDump::Kind kind = VoiceDump::Classify(message);
    // Classify runs before Add so that a message Add refuses can still be described. Add gives a
    // row index for a listed voice and a negative value otherwise.
    const int voice = m_Voices.Add(message);
    if (voice >= 0) {
        std::printf("%s\n", TerminalText::Row(m_Voices.VoiceRow(voice)).c_str());
        std::fflush(stdout);
    } else if (kind == VoiceDump::Kind::Voice) {
        std::fprintf(stderr,
                     "sonavist-cli: message %d: a voice dump past the %dth, kept but not "
                     "listed\n",
                     m_Messages, VoiceDumpFile::kMaxVoices);
    } else {
        std::fprintf(stderr, "sonavist-cli: message %d: %s: %s\n", m_Messages,
                     kind == VoiceDump::Kind::BadChecksum ? "voice dump with a wrong checksum"
                                                          : "not a voice",
                     Describe(message).c_str());
    }
}

// A partial message is reported, but it is never written or counted.
void ReceiveCommand::OnCutOff(std::span<const uint8_t> partial) {
    std::fprintf(stderr, "sonavist-cli: a message cut off, not written: %s\n",
                 Describe(partial).c_str());
}

std::string ReceiveCommand::Describe(std::span<const uint8_t> message) {
    // For example, the five bytes F0 43 10 5B F7 give "5 bytes, F0 43 10 5B F7". A message longer
    // than eight bytes gets " ..." after the eighth.
    std::string text =
        std::to_string(message.size()) + (message.size() == 1 ? " byte," : " bytes,");
    // Room for a space, two hex digits and the terminator.
    char hex[4];
    for (size_t i = 0; i < message.size() && i < kBytesShown; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", message[i]);
        text += hex;
    }
    return message.size() > kBytesShown ? text + " ..." : text;
}
