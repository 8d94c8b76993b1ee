/*
 * Turns argv into stored option values in two passes. parse() first sorts the arguments and
 * gathers their raw text in each option's `values`; only then do storeAll() and
 * checkRequirements() judge that text, so an option's place on the command line does not change
 * which fault is told first. Options refer to one another by index into one list, so they must be
 * added before exclude() or need() names them. The stages share `fault`, which help() never
 * touches. parse() does not clear the gathered values, so one object reads one command line.
 */
#include "platform/app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace vr {

namespace {

// An option's name starts with none of these, so "---x", "- x" and "-" are plain arguments.
bool startsAName(char c) {
    return c != '-' && c != '!' && c != ' ' && c != '\n';
}

// What an argument looks like, before its name is looked up: "--seed=4" is Long, "-hx" is Short,
// "-5" is normally Plain.
enum class ArgKind { EndOfOptions, Long, Short, Plain };

}  // namespace

// Options are only appended, so an index given out here stays good, while a reference into the
// list may not survive the next add.
size_t CommandLine::add(Option option) {
    options.push_back(std::move(option));
    return options.size() - 1;
}

void CommandLine::exclude(size_t a, size_t b) {
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        auto& list = options[from].excludes;
        // Asking for the same pair twice leaves one entry. Sorting by index makes the help and the
        // messages name the options in the order they were added, whatever the order of the
        // exclude() calls.
        if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
        std::sort(list.begin(), list.end());
    }
}

void CommandLine::need(size_t option, size_t needed) {
    options[option].needs.push_back(needed);
}

bool CommandLine::flagValue(const std::string& text, bool& value) {
    if (text == "true" || text == "false") {
        value = text == "true";
        return true;
    }
    std::string v = text;
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (v.size() == 1) {
        const char c = v[0];
        // A single character is settled in this block and never reaches the words or the number
        // below: "7" is true, "0" is false and "x" does not convert.
        if ((c >= '1' && c <= '9') || c == 't' || c == 'y' || c == '+') {
            value = true;
            return true;
        }
        if (c == '0' || c == 'f' || c == 'n' || c == '-') {
            value = false;
            return true;
        }
        return false;
    }
    for (const char* yes : {"true", "on", "yes", "enable"})
        if (v == yes) return value = true;
    for (const char* no : {"false", "off", "no", "disable"})
        if (v == no) {
            value = false;
            return true;
        }
    // Any whole number, with what may follow it: only its sign matters, even past 64 bits.
    char* end = nullptr;
    // strtoll sets errno only on failure, so a value left by an earlier call would be taken for an
    // overflow.
    errno = 0;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    // No digits were read. With some, the tail is ignored: "12abc" is true, "-3abc" and "00" are
    // false.
    if (end == v.c_str()) return false;
    value = errno == ERANGE ? text[0] != '-' : n > 0;
    return true;
}

CommandLine::Outcome CommandLine::parse(int argc, char** argv) {
    program = argc > 0 && argv[0] ? argv[0] : "";
    // The clamps skip the program name and give an empty list when argc is 0.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + std::max(argc, 0));
    const auto kindOf = [this](const std::string& a) {
        if (a == "--") return ArgKind::EndOfOptions;
        if (a.size() > 2 && a[0] == '-' && a[1] == '-' && startsAName(a[2])) return ArgKind::Long;
        if (a.size() > 1 && a[0] == '-' && startsAName(a[1])) {
            // A negative number is a value unless an option is named by its digit.
            const bool digit = a[1] >= '0' && a[1] <= '9';
            const std::string s = a.substr(0, 2);
            const bool named = std::any_of(options.begin(), options.end(),
                                           [&](const Option& o) { return o.shortName == s; });
            return digit && !named ? ArgKind::Plain : ArgKind::Short;
        }
        return ArgKind::Plain;
    };

    // What no option took, and where "--" stood.
    struct Leftover {
        bool endOfOptions;
        std::string text;
    };
    std::vector<Leftover> leftovers;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size();) {
        const std::string current = args[i++];
        const ArgKind kind = optionsEnded ? ArgKind::Plain : kindOf(current);
        if (kind == ArgKind::EndOfOptions) {
            optionsEnded = true;
            // The "--" is kept so that the message about unexpected arguments can show it; alone
            // it is no error.
            leftovers.push_back({true, current});
            continue;
        }
        std::string name, value, rest;
        if (kind == ArgKind::Long) {
            // "--size=640x480" splits into "--size" and "640x480". Only the first '=' counts, and
            // "--size=" leaves the value empty, as if none had been attached.
            const size_t eq = current.find('=');
            name = current.substr(0, eq);
            if (eq != std::string::npos) value = current.substr(eq + 1);
        } else if (kind == ArgKind::Short) {
            name = current.substr(0, 2);
            rest = current.substr(2);
        }
        const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) {
            return kind == ArgKind::Long ? o.name == name : o.shortName == name;
        });
        // Plain must be tested first: its `name` is empty and would match any option without a
        // short name.
        if (kind == ArgKind::Plain || found == options.end()) {
            leftovers.push_back({false, current});
            continue;
        }
        Option& o = *found;
        if (o.arity == Arity::Flag) {
            o.values.push_back(value.empty() || value == "{}" ? "true" : value);
        } else {
            // The first value is whatever comes next, even when it looks like an option.
            if (!value.empty()) {
                o.values.push_back(value);
            } else if (!rest.empty()) {
                o.values.push_back(rest);
                rest.clear();
            } else if (i < args.size()) {
                o.values.push_back(args[i++]);
            } else {
                fault = o.name + ": 1 required " + o.typeName + " missing";
                return Outcome::Error;
            }
            // A pair takes the plain arguments after that, up to the next option or a "--" (which
            // it takes too): "--screenshot-every 3 --mute" is a short pair and "... 3 a b" a long
            // one, both told as such once every argument is read.
            if (o.arity == Arity::Two) {
                while (i < args.size() && kindOf(args[i]) == ArgKind::Plain)
                    o.values.push_back(args[i++]);
                // This "--" does not set `optionsEnded`, so what follows is still read as options.
                if (i < args.size() && kindOf(args[i]) == ArgKind::EndOfOptions) ++i;
            }
        }
        // "-hx" is "-h -x".
        if (!rest.empty()) args.insert(args.begin() + std::ptrdiff_t(i), "-" + rest);
    }

    // An empty `fault` is the only thing that tells a version request from an error here.
    if (!storeAll()) return fault.empty() ? Outcome::Version : Outcome::Error;
    // An unset `helpFlag` is the largest size_t, so the range test also covers a parser without a
    // help flag.
    if (helpFlag < options.size() && !options[helpFlag].values.empty()) return Outcome::Help;
    if (!checkRequirements()) return Outcome::Error;
    const size_t unexpected = size_t(std::count_if(
        leftovers.begin(), leftovers.end(), [](const Leftover& l) { return !l.endOfOptions; }));
    if (unexpected > 0) {
        fault = leftovers.size() > 1 ? "The following arguments were not expected:"
                                     : "The following argument was not expected:";
        // Last argument first, with any "--" in its place: "a -- b" is listed as "b -- a".
        for (auto it = leftovers.rbegin(); it != leftovers.rend(); ++it) fault += " " + it->text;
        return Outcome::Error;
    }
    return Outcome::Parsed;
}

// False with `fault` set on an error; false with `fault` empty when the version was asked for.
bool CommandLine::storeAll() {
    // Options are stored one by one, so when a later one fails, or the version is asked for, the
    // earlier ones have already written their values.
    for (size_t index = 0; index < options.size(); ++index) {
        Option& o = options[index];
        // For help it is enough that the flag was given; its value is neither checked nor
        // converted.
        if (o.values.empty() || index == helpFlag) continue;
        for (const std::string& v : o.values)
            for (const Check& check : o.checks)
                if (std::string why = check(v); !why.empty()) {
                    fault = o.name + ": " + why;
                    return false;
                }
        const size_t n = o.values.size();
        // Returns false so that the tests below can set the message and leave in one statement.
        // EachOne has no limit and passes them all.
        const auto count = [&](const char* bound, size_t wanted) {
            fault = o.name + ": " + bound + " " + std::to_string(wanted) +
                    " required but received " + std::to_string(n);
            return false;
        };
        if (o.arity == Arity::One && n > 1) return count("At Most", 1);
        if (o.arity == Arity::Two && n < 2) return count("At least", 2);
        if (o.arity == Arity::Two && n > 2) return count("At Most", 2);
        // A flag given more than once keeps its last value.
        const std::vector<std::string> kept =
            o.arity == Arity::Flag ? std::vector<std::string>{o.values.back()} : o.values;
        bool asked = false;
        // The version flag is converted here and its own `store` is not called. An option without
        // a `store` counts as stored.
        const bool stored =
            index == versionFlag ? flagValue(kept[0], asked) : (!o.store || o.store(kept));
        if (!stored) {
            fault = "Could not convert: " + o.name + " =";
            for (size_t i = 0; i < n; ++i) fault += (i ? "," : " ") + o.values[i];
            return false;
        }
        if (asked) return false;
    }
    return true;
}

// Looks only at whether an option was given, not at its value: a flag set to "off" still excludes
// and still needs others. As exclusions go both ways, the message starts with whichever option was
// added first.
bool CommandLine::checkRequirements() {
    for (const Option& o : options) {
        if (o.values.empty()) continue;
        for (size_t n : o.needs)
            if (options[n].values.empty()) {
                fault = o.name + " requires " + options[n].name;
                return false;
            }
        for (size_t x : o.excludes)
            if (!options[x].values.empty()) {
                fault = o.name + " excludes " + options[x].name;
                return false;
            }
    }
    return true;
}

std::string CommandLine::leftColumn(const Option& o) const {
    std::string left = "  " + (o.shortName.empty() ? "" : o.shortName + ",") + o.name;
    if (!o.typeName.empty()) left += " " + o.typeName;
    if (o.arity == Arity::EachOne) left += " ...";
    if (o.arity == Arity::Two) left += " x 2";
    if (!o.needs.empty()) {
        left += " Needs:";
        for (size_t n : o.needs) left += " " + options[n].name;
    }
    if (!o.excludes.empty()) {
        left += " Excludes:";
        for (size_t x : o.excludes) left += " " + options[x].name;
    }
    return left;
}

std::string CommandLine::help() const {
    constexpr size_t kColumn = 30;  // where the descriptions start
    std::string out = description + "\nUsage: " + program + " [OPTIONS]\n\nOptions:\n";
    for (const Option& o : options) {
        std::string left = leftColumn(o);
        // A left part of 29 characters still leaves one space before the description; from 30 on,
        // the description moves to its own line, indented to the same column.
        if (left.size() >= kColumn)
            left += "\n" + std::string(kColumn, ' ');
        else
            left.resize(kColumn, ' ');
        out += left + o.help + "\n";
    }
    return out + "\n";
}

}  // namespace vr
