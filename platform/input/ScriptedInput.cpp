/*
 * Turns a text script, with one event per line as a frame number, a kind and its arguments, into
 * input events sorted by frame, then hands them to an Input as the frames come. Loading a file
 * checks its size, reads it and passes the text to the same parser that takes text directly. The
 * parser gives each line its own reader and throws std::runtime_error at the first bad line, so a
 * caller gets a whole script or none. After that the only state that moves is the position of the
 * next event, which goes forward only.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/content/ContentError.h"
#include "platform/content/JsonReader.h"

namespace vr {

namespace {
// The limit is shown in whole MiB: the shift by 20 divides by 1048576 and drops any remainder.
[[noreturn]] void tooLarge(const std::string& name, uintmax_t bytes) {
    throw std::runtime_error(name + ": " + std::to_string(bytes) + " bytes, more than the " +
                             std::to_string(ScriptedInput::kMaxBytes >> 20) +
                             " MiB an input script may hold");
}

// Reads one line of a script word by word and number by number, as C++'s stream extraction
// does in the "C" locale (what the format has always accepted): each read skips white space
// first; a number takes the longest run of the characters a number may hold and fails unless
// all of that run converts; after a failed read every later read fails too.
class ScriptLineReader {
public:
    explicit ScriptLineReader(const std::string& line) : line(line) {}

    bool word(std::string& out) {
        if (!skipSpace()) return false;
        // The word has at least one character, since skipSpace succeeds only when it stops on
        // something that is not white space.
        const size_t start = at;
        while (at < line.size() && !space(line[at])) ++at;
        out = line.substr(start, at - start);
        return true;
    }

    // What is left of the line once white space is skipped.
    bool rest(std::string& out) {
        if (!skipSpace()) return false;
        // White space at the end of the line stays in the result, so the caller trims it if it
        // matters.
        out = line.substr(at);
        at = line.size();
        return true;
    }

    // Stops at the first character that is not a digit and leaves it unread: "12x" gives 12, and
    // the next read starts at "x". A lone sign fails, because strtoll converts nothing of it.
    bool integer(int& out) {
        if (!skipSpace()) return false;
        std::string digits;
        if (line[at] == '+' || line[at] == '-') digits += line[at++];
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') digits += line[at++];
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(digits.c_str(), &end, 10);
        if (end != digits.c_str() + digits.size() || digits.empty()) return failed();
        // Two ranges are checked: errno catches what overflows long long, the comparisons what
        // fits there but not in an int, such as 3000000000.
        if (errno == ERANGE || n < INT_MIN || n > INT_MAX) {
            out = n > 0 ? INT_MAX : INT_MIN;
            return failed();
        }
        out = int(n);
        return true;
    }

    // [sign] digits [. digits] [e|E [sign] digits], the exponent only after a digit; what
    // does not convert in full, or overflows, fails.
    bool real(float& out) {
        if (!skipSpace()) return false;
        std::string text;
        const auto take = [&](char c) {
            text += c;
            ++at;
        };
        const auto digit = [&] { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
        bool mantissa = false, point = false;
        if (line[at] == '+' || line[at] == '-') take(line[at]);
        // Gathers only characters a decimal number may hold, so strtof never sees "inf", "nan" or
        // a hexadecimal number. ".5" passes; "1e" is gathered whole but fails below, since strtof
        // stops after the "1".
        while (at < line.size()) {
            const char c = line[at];
            if (digit()) {
                take(c);
                mantissa = true;
            } else if (c == '.' && !point) {
                take(c);
                point = true;
            } else if ((c == 'e' || c == 'E') && mantissa) {
                take('e');
                if (at < line.size() && (line[at] == '+' || line[at] == '-')) take(line[at]);
                while (digit()) take(line[at]);
                break;
            } else {
                break;
            }
        }
        char* end = nullptr;
        const float v = std::strtof(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size() || std::isinf(v)) {
            out = 0;
            return failed();
        }
        out = v;
        return true;
    }

private:
    static bool space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    // Running out of line counts as a failed read, so a missing argument makes this read and the
    // later ones return false.
    bool skipSpace() {
        if (bad) return false;
        while (at < line.size() && space(line[at])) ++at;
        return at < line.size() || failed();
    }
    bool failed() {
        bad = true;
        return false;
    }

    // A reference, not a copy: the string must outlive the reader and stay unchanged while it is
    // in use.
    const std::string& line;
    size_t at = 0;
    bool bad = false;
};
}  // namespace

ScriptedInput ScriptedInput::fromFile(const std::string& path, const OperationCheck& known) {
    // Before reading it all in. A file that has no size (missing, a folder) is left to the read
    // to describe.
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (!ec && bytes > kMaxBytes) tooLarge(path, bytes);
    std::string text;
    try {
        text = readContentFile(path);
    } catch (const ContentError& e) {
        // Rethrown with the path in front, as the same exception type the size and parse errors
        // use.
        throw std::runtime_error(path + ": " + e.problem);
    }
    return fromText(text, path, known);
}

ScriptedInput ScriptedInput::fromText(const std::string& text, const std::string& name,
                                      const OperationCheck& known) {
    ScriptedInput s;
    // Repeated here because text can arrive without passing through fromFile.
    if (text.size() > kMaxBytes) tooLarge(name, text.size());
    int number = 0;
    // Lines end at '\n'; a last line without one still counts, an empty tail after it does not.
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the file.
        ++number;
        const auto hash = line.find('#');
        // The cut comes before any parsing, so a '#' starts a comment even inside a key or
        // operation name.
        if (hash != std::string::npos) line.resize(hash);
        ScriptLineReader w(line);
        std::string frameText;
        if (!w.word(frameText)) continue;
        auto bad = [&](const std::string& why) {
            throw std::runtime_error(name + ":" + std::to_string(number) + ": " + why);
        };
        long long frame = 0;
        try {
            size_t used = 0;
            frame = std::stoll(frameText, &used);
            // A partly numeric word such as "12abc" is refused because stoll used only 2 of its 5
            // characters. The runtime_error thrown here is not a logic_error, so it passes the
            // catch below, which is for stoll's own invalid_argument and out_of_range.
            if (used != frameText.size() || frame < 1) bad("expected a frame number from 1");
        } catch (const std::logic_error&) {
            bad("expected a frame number from 1");
        }
        std::string kind, a;
        // The result is not checked: on a line holding only a frame number, kind stays empty and
        // ends in the unknown event error.
        w.word(kind);
        InputEvent e;
        if (kind == "key") {
            std::string keyText;
            w.word(a);
            // Takes the rest of the line rather than a word, so a key name may contain spaces. The
            // trim after it also removes the '\r' of a file with Windows line ends. The cast is
            // needed because isspace is undefined for negative char values.
            w.rest(keyText);
            while (!keyText.empty() && std::isspace((unsigned char)keyText.back()))
                keyText.pop_back();
            if (a != "down" && a != "up") bad("expected key down or key up");
            e.kind = a == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.key = keyFromName(keyText);
            if (e.key == Key::Unknown) bad("unknown key \"" + keyText + "\"");
        } else if (kind == "pad") {
            w.word(a);
            if (a != "down" && a != "up") bad("expected pad down or pad up");
            e.kind = a == "down" ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
            if (!w.integer(e.index) || e.index < 0 || e.index >= Input::kPadButtons)
                bad("expected a pad button index 0.." + std::to_string(Input::kPadButtons - 1));
        } else if (kind == "axis") {
            e.kind = InputEvent::Kind::PadAxis;
            // The index is tested only after both reads succeed. A NaN would slip past these
            // comparisons, but real cannot produce one.
            if (!(w.integer(e.index) && w.real(e.value)) || e.index < 0 ||
                e.index >= Input::kPadAxes || e.value < -1 || e.value > 1)
                bad("expected a pad axis index and a value from -1 to 1");
        } else if (kind == "pointer") {
            w.word(a);
            if (a == "down")
                e.kind = InputEvent::Kind::PointerDown;
            else if (a == "move")
                e.kind = InputEvent::Kind::PointerMove;
            else if (a == "up")
                e.kind = InputEvent::Kind::PointerUp;
            else
                bad("expected pointer down, move or up");
            if (!(w.real(e.position.x) && w.real(e.position.y)))
                bad("expected the pointer's x and y");
        } else if (kind == "call") {
            e.kind = InputEvent::Kind::Call;
            if (!w.word(e.operation)) bad("expected an operation name");
            // The check is optional: when known is empty, any operation name is accepted.
            if (known && !known(e.operation))
                bad("no behaviour offers an operation named \"" + e.operation + "\"");
        } else {
            bad("unknown event \"" + kind + "\" (key, pad, axis, pointer or call)");
        }
        std::string extra;
        // Also catches the tail of a half-read number: in "5 pad down 2x" the index reads as 2 and
        // "x" is reported here.
        if (kind != "key" && w.word(extra)) bad("unexpected \"" + extra + "\"");
        // Tested before the push, so a script of exactly kMaxEvents events is still accepted.
        if (s.events.size() == kMaxEvents)
            bad("more than " + std::to_string(kMaxEvents) +
                " events, the most an input script may hold");
        s.events.push_back({uint64_t(frame), e});
    }
    // Lines may come in any frame order, but feed needs them ascending. The sort must be stable to
    // keep the file's order within a frame: with frames 5, 3, 5 in the file, the 3 comes first and
    // the two 5s stay as written, so a down is not swapped with its up.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    return s;
}

// Pushes each event due by this frame once. Because of the <=, skipped frames lose nothing: after
// feed(3), feed(6) delivers the events of 4, 5 and 6 together. Going back to an earlier frame does
// not replay events.
void ScriptedInput::feed(uint64_t frame, Input& input) {
    while (next < events.size() && events[next].first <= frame) {
        input.push(events[next].second);
        ++next;
    }
}

}  // namespace vr
