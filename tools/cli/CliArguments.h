#pragma once

#include <functional>
#include <string>
#include <vector>

// The options of one command, read by the rules every command shares: an option is given at most
// once unless it is made to repeat, none takes an empty value, an argument after "--" is never an
// option (nor is "-" alone), and each problem names the option ("-o needs a value (FILE)",
// "--delay given twice").
class CliArguments {
public:
    CliArguments& Flag(const std::string& name, bool& given);
    // One value, given at most once; left as it was when not given.
    CliArguments& Value(const std::string& name, const std::string& valueName, std::string& value);
    // One value each time the option is given.
    CliArguments& Values(const std::string& name, const std::string& valueName,
                         std::vector<std::string>& values);
    // Several values after one option given at most once ("--same-as BANK SLOT").
    CliArguments& Group(const std::string& name, const std::vector<std::string>& valueNames,
                        std::vector<std::string>& values);

    // Hands each option's values to its target and the other arguments to positional, in order.
    // The problem with the arguments, empty when there is none.
    std::string Parse(const std::vector<std::string>& args,
                      std::vector<std::string>& positional) const;

private:
    struct Option {
        std::string name;
        std::vector<std::string> valueNames;
        bool repeats;
        std::function<void(std::vector<std::string>)> take;
    };

    CliArguments& Add(Option option);
    const Option* Find(const std::string& name) const;
    static std::string ValuesNeeded(const Option& option);

    std::vector<Option> m_Options;
};
