#pragma once
// A small, strict command-line parser: long options ("--name VALUE", "--name=VALUE"), flags, a
// short help flag, and options that exclude or need others. It keeps the rules and the words
// the game's command line has always had (help text, messages, the order checks run in), so
// that scripts and people reading its errors see no difference, at a fraction of a general
// library's code in the browser's download.
//
// Parsing runs in stages, each stopping at its first fault: the arguments are read left to
// right (a value missing at the end is reported at once); then each given option, in the order
// the options were added, has its values checked, counted and stored; then --help; then the
// options that exclude or need one another; then anything left over.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vr {

class CommandLine {
public:
    enum class Arity {
        Flag,     // no value; "--flag=VALUE" gives one (true/false, on/off, a number...)
        One,      // one value, given once
        EachOne,  // one value each time, any number of times
        Two,      // two values, given once
    };
    // "" when the value is fine, else what is wrong with it.
    using Check = std::function<std::string(const std::string& value)>;
    // Keeps the values given (for a flag, the last one); false when they do not convert.
    using Store = std::function<bool(const std::vector<std::string>& values)>;

    struct Option {
        std::string name;       // "--frames"
        std::string shortName;  // "-h", or empty
        std::string typeName;   // "INT:N", as the messages and the help show it; empty for a flag
        std::string help;
        Arity arity = Arity::One;
        std::vector<Check> checks;
        Store store;
        std::vector<size_t> excludes;  // indexes of the options this one cannot be given with
        std::vector<size_t> needs;     // ... and of those it needs
        std::vector<std::string> values;
    };

    enum class Outcome { Parsed, Help, Version, Error };

    explicit CommandLine(std::string description) : description(std::move(description)) {}

    // Adds an option and gives its index.
    size_t add(Option option);
    Option& operator[](size_t index) { return options[index]; }
    // Both ways, as the help lists each under the other.
    void exclude(size_t a, size_t b);
    void need(size_t option, size_t needed);
    // The flag whose true value asks for the version, and the one for the help.
    void setVersionFlag(size_t index) { versionFlag = index; }
    void setHelpFlag(size_t index) { helpFlag = index; }

    // Reads argv; on Error, error() says what is wrong.
    Outcome parse(int argc, char** argv);
    const std::string& error() const { return fault; }
    // The help text, naming the program as it was started (argv[0]).
    std::string help() const;

    // "true"/"false", "on"/"off", "yes"/"no", "enable"/"disable", a single character (1-9, t,
    // y, + for true; 0, f, n, - for false) or a whole number (positive is true); false when the
    // text is none of these.
    static bool flagValue(const std::string& text, bool& value);

private:
    bool storeAll();
    bool checkRequirements();
    std::string leftColumn(const Option& o) const;

    std::string description;
    std::string program;
    std::vector<Option> options;
    size_t versionFlag = size_t(-1);
    size_t helpFlag = size_t(-1);
    std::string fault;
};

}  // namespace vr
