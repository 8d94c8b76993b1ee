#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "platform/content/ContentError.h"
#include "platform/content/JsonReader.h"

namespace vr {

namespace {
[[noreturn]] void tooLarge(const std::string& name, uintmax_t bytes) {
    throw std::runtime_error(name + ": " + std::to_string(bytes) + " bytes, more than the " +
                             std::to_string(ScriptedInput::kMaxBytes >> 20) +
                             " MiB an input script may hold");
}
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
        throw std::runtime_error(path + ": " + e.problem);
    }
    return fromText(text, path, known);
}

ScriptedInput ScriptedInput::fromText(const std::string& text, const std::string& name,
                                      const OperationCheck& known) {
    ScriptedInput s;
    if (text.size() > kMaxBytes) tooLarge(name, text.size());
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream w(line);
        std::string frameText;
        if (!(w >> frameText)) continue;
        auto bad = [&](const std::string& why) {
            throw std::runtime_error(name + ":" + std::to_string(number) + ": " + why);
        };
        long long frame = 0;
        try {
            size_t used = 0;
            frame = std::stoll(frameText, &used);
            if (used != frameText.size() || frame < 1) bad("expected a frame number from 1");
        } catch (const std::logic_error&) {
            bad("expected a frame number from 1");
        }
        std::string kind, a;
        w >> kind;
        InputEvent e;
        if (kind == "key") {
            std::string keyText;
            w >> a;
            std::getline(w >> std::ws, keyText);
            while (!keyText.empty() && std::isspace((unsigned char)keyText.back()))
                keyText.pop_back();
            if (a != "down" && a != "up") bad("expected key down or key up");
            e.kind = a == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.key = keyFromName(keyText);
            if (e.key == Key::Unknown) bad("unknown key \"" + keyText + "\"");
        } else if (kind == "pad") {
            w >> a;
            if (a != "down" && a != "up") bad("expected pad down or pad up");
            e.kind = a == "down" ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
            if (!(w >> e.index) || e.index < 0 || e.index >= Input::kPadButtons)
                bad("expected a pad button index 0.." + std::to_string(Input::kPadButtons - 1));
        } else if (kind == "axis") {
            e.kind = InputEvent::Kind::PadAxis;
            if (!(w >> e.index >> e.value) || e.index < 0 || e.index >= Input::kPadAxes ||
                e.value < -1 || e.value > 1)
                bad("expected a pad axis index and a value from -1 to 1");
        } else if (kind == "pointer") {
            w >> a;
            if (a == "down")
                e.kind = InputEvent::Kind::PointerDown;
            else if (a == "move")
                e.kind = InputEvent::Kind::PointerMove;
            else if (a == "up")
                e.kind = InputEvent::Kind::PointerUp;
            else
                bad("expected pointer down, move or up");
            if (!(w >> e.position.x >> e.position.y)) bad("expected the pointer's x and y");
        } else if (kind == "call") {
            e.kind = InputEvent::Kind::Call;
            if (!(w >> e.operation)) bad("expected an operation name");
            if (known && !known(e.operation))
                bad("no behaviour offers an operation named \"" + e.operation + "\"");
        } else {
            bad("unknown event \"" + kind + "\" (key, pad, axis, pointer or call)");
        }
        std::string extra;
        if (kind != "key" && (w >> extra)) bad("unexpected \"" + extra + "\"");
        if (s.events.size() == kMaxEvents)
            bad("more than " + std::to_string(kMaxEvents) +
                " events, the most an input script may hold");
        s.events.push_back({uint64_t(frame), e});
    }
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    return s;
}

void ScriptedInput::feed(uint64_t frame, Input& input) {
    while (next < events.size() && events[next].first <= frame) {
        input.push(events[next].second);
        ++next;
    }
}

}  // namespace vr
