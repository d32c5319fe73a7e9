/*
 * Parses a command's arguments against registered options. Each option holds a callback that
 * captures a reference to the caller's variable, so those variables must outlive every Parse call.
 * Parse walks the arguments once in order. It hands each option's following values to its callback
 * and appends everything else to positional. It stops at the first problem, so callbacks for
 * earlier options have already run and positional is partly filled.
 */
#include "CliArguments.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

bool IsOption(const std::string& arg) {
    // "-" alone is positional. Anything longer starting with '-' counts as an option, so "-5" is
    // reported as an unknown option.
    return arg.size() > 1 && arg.starts_with('-');
}

}  // namespace

CliArguments& CliArguments::Add(Option option) {
    m_Options.push_back(std::move(option));
    return *this;
}

CliArguments& CliArguments::Flag(const std::string& name, bool& given) {
    // Not repeatable, so giving the flag twice is an error rather than a no-op.
    return Add({name, {}, false, [&given](const std::vector<std::string>&) { given = true; }});
}

CliArguments& CliArguments::Value(const std::string& name, const std::string& valueName,
                                  std::string& value) {
    return Add({name, {valueName}, false, [&value](std::vector<std::string> values) {
                    value = std::move(values[0]);
                }});
}

CliArguments& CliArguments::Values(const std::string& name, const std::string& valueName,
                                   std::vector<std::string>& values) {
    // The only builder that sets repeats, so each occurrence appends one value.
    return Add({name, {valueName}, true, [&values](std::vector<std::string> given) {
                    values.push_back(given[0]);
                }});
}

CliArguments& CliArguments::Group(const std::string& name,
                                  const std::vector<std::string>& valueNames,
                                  std::vector<std::string>& values) {
    // Replaces the target with all the values at once. For example, "--same-as a.s1v I1-003" gives
    // {"a.s1v", "I1-003"}.
    return Add({name, valueNames, false,
                [&values](std::vector<std::string> given) { values = std::move(given); }});
}

const CliArguments::Option* CliArguments::Find(const std::string& name) const {
    const auto option = std::find_if(m_Options.begin(), m_Options.end(),
                                     [&name](const Option& o) { return o.name == name; });
    // Linear search on the exact name. If a name was registered twice, the first registration
    // wins.
    return option == m_Options.end() ? nullptr : &*option;
}

std::string CliArguments::ValuesNeeded(const Option& option) {
    std::string names;
    for (const std::string& valueName : option.valueNames) {
        names += (names.empty() ? "" : " ") + valueName;
    }
    const size_t count = option.valueNames.size();
    // For example, "-o" with {FILE} gives "-o needs a value (FILE)", and "--same-as" with {BANK,
    // SLOT} gives "--same-as needs 2 values (BANK SLOT)".
    return option.name + " needs " + (count == 1 ? "a value" : std::to_string(count) + " values") +
           " (" + names + ")";
}

std::string CliArguments::Parse(const std::vector<std::string>& args,
                                std::vector<std::string>& positional) const {
    std::set<std::string> seen;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !IsOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        // Checked after optionsEnded, so a second "--" becomes positional. Checked before Find, so
        // "--" is never looked up as an option.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = Find(arg);
        if (!option) {
            return "unknown option " + arg;
        }
        // Every given option is recorded, but repeats only waives the error.
        if (!seen.insert(arg).second && !option->repeats) {
            return arg + " given twice";
        }
        const size_t count = option->valueNames.size();
        // Counts the arguments left after this one. For example, {"-o"} at i = 0 leaves 0, which
        // is fewer than 1.
        if (args.size() - i - 1 < count) {
            return ValuesNeeded(*option);
        }
        // Values are taken as they come, even when they look like options, so "-o --delay" sets
        // the output to "--delay".
        const std::vector<std::string> values(args.begin() + static_cast<long>(i) + 1,
                                              args.begin() + static_cast<long>(i + count) + 1);
        if (std::find(values.begin(), values.end(), "") != values.end()) {
            return ValuesNeeded(*option) + ", not an empty one";
        }
        option->take(values);
        // Skips the consumed values so they are never read as options or positionals.
        i += count;
    }
    return {};
}
