/*
 * Entry point of the command-line tool. It builds the list of commands, picks one by the first
 * argument and runs it with the remaining arguments. Help and version requests are answered before
 * any command runs, and a MIDI backend is installed only for the commands that say they use MIDI.
 * The exit status passes through StandardOutput::Checked before main returns it.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "DumpCommand.h"
#include "EditCommand.h"
#include "ExportCommand.h"
#include "FindCommand.h"
#include "IdentifyCommand.h"
#include "ListCommand.h"
#include "PortsCommand.h"
#include "ReceiveCommand.h"
#include "SendCommand.h"
#include "midi/MidiSystem.h"
#include "midi/backends/MidiBackends.h"
#include "platform/BinaryOutput.h"
#include "platform/StandardOutput.h"
#include "platform/VersionResource.h"

namespace {

// This order is also the order of the usage lines.
std::vector<std::unique_ptr<CliCommand>> Commands() {
    std::vector<std::unique_ptr<CliCommand>> commands;
    commands.push_back(std::make_unique<ListCommand>());
    commands.push_back(std::make_unique<DumpCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<PortsCommand>());
    commands.push_back(std::make_unique<IdentifyCommand>());
    commands.push_back(std::make_unique<SendCommand>());
    commands.push_back(std::make_unique<ReceiveCommand>());
    commands.push_back(std::make_unique<FindCommand>());
    commands.push_back(std::make_unique<EditCommand>());
    return commands;
}

void PrintUsage(FILE* stream, const std::vector<std::unique_ptr<CliCommand>>& commands) {
    std::fprintf(stream, "usage:\n");
    for (const auto& command : commands) {
        std::fprintf(stream, "  sonavist-cli %s %s\n", command->Name(), command->Usage());
    }
    std::fprintf(stream,
                 "  sonavist-cli --help | help | COMMAND --help\n"
                 "  sonavist-cli --version\n");
}

// Status 2 marks a usage error, the same status the commands give for theirs.
int UsageError(const std::string& problem,
               const std::vector<std::unique_ptr<CliCommand>>& commands) {
    if (!problem.empty()) {
        std::fprintf(stderr, "sonavist-cli: %s\n", problem.c_str());
    }
    PrintUsage(stderr, commands);
    return 2;
}

// --help anywhere after the command name wins, even where an option expects a value: "send --log
// --help" prints the usage.
bool AsksForHelp(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--help") != args.end();
}

int Run(const std::vector<std::string>& args,
        const std::vector<std::unique_ptr<CliCommand>>& commands) {
    if (args.empty()) {
        return UsageError("", commands);
    }
    // Only the first argument is checked here, so "list --help" reaches the command branch below.
    if (args[0] == "--help" || args[0] == "help") {
        PrintUsage(stdout, commands);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("sonavist-cli %s\n", VersionResource::Text().c_str());
        return 0;
    }
    for (const auto& command : commands) {
        if (args[0] != command->Name()) {
            continue;
        }
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (AsksForHelp(rest)) {
            std::printf("usage: sonavist-cli %s %s\n", command->Name(), command->Usage());
            return 0;
        }
        // The backend is installed before Run so that the device lookup and the ports listing find
        // a driver; the other commands run without one.
        if (command->UsesMidi()) {
            MidiSystem::Install(MidiBackends::CreateDefault());
        }
        return command->Run(rest);
    }
    // The name must match exactly, so a misspelt or abbreviated command falls through to here.
    return UsageError("unknown command " + args[0], commands);
}

}  // namespace

int main(int argc, char** argv) {
    BinaryOutput();
    const auto commands = Commands();
    return StandardOutput::Checked(Run(std::vector<std::string>(argv + 1, argv + argc), commands),
                                   "sonavist-cli");
}
