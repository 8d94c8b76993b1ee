#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"

namespace vr {

namespace {
struct KeyName {
    Key key;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {Key::Space, "space"}, {Key::Escape, "escape"}, {Key::Return, "return"},
    {Key::Left, "left"},   {Key::Right, "right"},   {Key::Up, "up"},
    {Key::Down, "down"},   {Key::A, "a"},           {Key::D, "d"},
    {Key::W, "w"},         {Key::S, "s"},           {Key::F11, "f11"},
    {Key::LeftAlt, "left alt"}, {Key::RightAlt, "right alt"},
};
}  // namespace

Key keyFromName(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& k : kKeyNames)
        if (n == k.name) return k.key;
    return Key::Unknown;
}

const char* keyName(Key k) {
    for (const auto& e : kKeyNames)
        if (e.key == k) return e.name;
    return "unknown";
}

Input::Input() = default;

void Input::defineAxis(AxisDefinition a) {
    const std::string name = a.name;
    axes[name] = AxisState{std::move(a)};
}

void Input::defineButton(ButtonDefinition b) {
    const std::string name = b.name;
    buttons[name] = std::move(b);
}

void Input::loadDefinitions(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw ContentError(file, "", "cannot be read");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(file, "", std::string("is not valid JSON: ") + e.what());
    }
    auto keys = [&](const nlohmann::json& list, const std::string& path) {
        std::vector<Key> out;
        if (!list.is_array()) throw ContentError(file, path, "expected a list of key names");
        for (size_t i = 0; i < list.size(); ++i) {
            const Key k = list[i].is_string() ? keyFromName(list[i].get<std::string>()) : Key::Unknown;
            if (k == Key::Unknown)
                throw ContentError(file, path + "/" + std::to_string(i), "unknown key name");
            out.push_back(k);
        }
        return out;
    };
    auto ints = [&](const nlohmann::json& list, const std::string& path) {
        std::vector<int> out;
        if (!list.is_array()) throw ContentError(file, path, "expected a list of indices");
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_number_integer())
                throw ContentError(file, path + "/" + std::to_string(i), "expected an integer");
            out.push_back(list[i].get<int>());
        }
        return out;
    };
    auto real = [&](const nlohmann::json& o, const char* key, float dflt, const std::string& path) {
        if (!o.contains(key)) return dflt;
        if (!o[key].is_number()) throw ContentError(file, path + "/" + key, "expected a number");
        return o[key].get<float>();
    };
    if (doc.contains("axes")) {
        if (!doc["axes"].is_object()) throw ContentError(file, "/axes", "expected an object");
        for (auto& [name, a] : doc["axes"].items()) {
            const std::string path = "/axes/" + name;
            AxisDefinition d;
            d.name = name;
            if (a.contains("negativeKeys")) d.negativeKeys = keys(a["negativeKeys"], path + "/negativeKeys");
            if (a.contains("positiveKeys")) d.positiveKeys = keys(a["positiveKeys"], path + "/positiveKeys");
            if (a.contains("padAxes")) d.padAxes = ints(a["padAxes"], path + "/padAxes");
            if (a.contains("negativePadButtons")) d.negativePadButtons = ints(a["negativePadButtons"], path + "/negativePadButtons");
            if (a.contains("positivePadButtons")) d.positivePadButtons = ints(a["positivePadButtons"], path + "/positivePadButtons");
            if (a.contains("invertPadAxis")) d.invertPadAxis = a["invertPadAxis"].get<bool>();
            d.sensitivity = real(a, "sensitivity", d.sensitivity, path);
            d.gravity = real(a, "gravity", d.gravity, path);
            d.deadZone = real(a, "deadZone", d.deadZone, path);
            if (a.contains("snap")) d.snap = a["snap"].get<bool>();
            defineAxis(std::move(d));
        }
    }
    if (doc.contains("buttons")) {
        if (!doc["buttons"].is_object()) throw ContentError(file, "/buttons", "expected an object");
        for (auto& [name, b] : doc["buttons"].items()) {
            const std::string path = "/buttons/" + name;
            ButtonDefinition d;
            d.name = name;
            if (b.contains("keys")) d.keys = keys(b["keys"], path + "/keys");
            if (b.contains("padButtons")) d.padButtons = ints(b["padButtons"], path + "/padButtons");
            defineButton(std::move(d));
        }
    }
}

void Input::update(float dt) {
    keysDown.fill(false);
    keysUp.fill(false);
    padDown.fill(false);
    padUp.fill(false);
    pointerWentDown = pointerWentUp = false;
    callsThisFrame.clear();
    for (const InputEvent& e : queued) {
        const size_t k = size_t(e.key);
        const bool padOk = e.index >= 0 && e.index < kPadButtons;
        switch (e.kind) {
            case InputEvent::Kind::KeyDown:
                if (!keys[k]) keysDown[k] = true;
                keys[k] = true;
                usingPointer = false;
                break;
            case InputEvent::Kind::KeyUp:
                if (keys[k]) keysUp[k] = true;
                keys[k] = false;
                break;
            case InputEvent::Kind::PadDown:
                if (!padOk) break;
                if (!pad[size_t(e.index)]) padDown[size_t(e.index)] = true;
                pad[size_t(e.index)] = true;
                usingPointer = false;
                break;
            case InputEvent::Kind::PadUp:
                if (!padOk) break;
                if (pad[size_t(e.index)]) padUp[size_t(e.index)] = true;
                pad[size_t(e.index)] = false;
                break;
            case InputEvent::Kind::PadAxis:
                if (e.index >= 0 && e.index < kPadAxes) {
                    padAxis[size_t(e.index)] = std::clamp(e.value, -1.0f, 1.0f);
                    if (std::abs(e.value) > 0.5f) usingPointer = false;
                }
                break;
            case InputEvent::Kind::PointerDown:
                pointerIsDown = true;
                pointerWentDown = true;
                pointer = e.position;
                usingPointer = true;
                break;
            case InputEvent::Kind::PointerMove:
                pointer = e.position;
                break;
            case InputEvent::Kind::PointerUp:
                if (pointerIsDown) pointerWentUp = true;
                pointerIsDown = false;
                pointer = e.position;
                break;
            case InputEvent::Kind::Call:
                callsThisFrame.push_back(e.operation);
                break;
        }
    }
    queued.clear();

    for (auto& [name, a] : axes) {
        const AxisDefinition& d = a.def;
        float target = 0;
        for (Key k : d.negativeKeys) if (keys[size_t(k)]) target -= 1;
        for (Key k : d.positiveKeys) if (keys[size_t(k)]) target += 1;
        for (int b : d.negativePadButtons) if (b >= 0 && b < kPadButtons && pad[size_t(b)]) target -= 1;
        for (int b : d.positivePadButtons) if (b >= 0 && b < kPadButtons && pad[size_t(b)]) target += 1;
        target = std::clamp(target, -1.0f, 1.0f);
        // Keys move the value toward the target at `sensitivity`, fall back at `gravity`, and
        // with `snap` an opposite press starts from 0.
        float v = a.value;
        if (target != 0) {
            if (d.snap && v * target < 0) v = 0;
            v += std::copysign(std::min(std::abs(target - v), d.sensitivity * dt), target - v);
        } else if (v != 0) {
            const float fall = d.gravity * dt;
            v = std::abs(v) <= fall ? 0 : v - std::copysign(fall, v);
        }
        a.value = v;
        a.raw = target;
        // A pad stick past its dead zone takes over, rescaled so the value starts at 0.
        for (int ax : d.padAxes) {
            if (ax < 0 || ax >= kPadAxes) continue;
            float s = padAxis[size_t(ax)] * (d.invertPadAxis ? -1.0f : 1.0f);
            if (std::abs(s) <= d.deadZone) continue;
            const float scaled = std::copysign((std::abs(s) - d.deadZone) / (1 - d.deadZone), s);
            if (std::abs(scaled) > std::abs(a.value)) a.value = scaled;
            if (std::abs(scaled) > std::abs(a.raw)) a.raw = std::copysign(1.0f, scaled);
        }
    }
}

float Input::axis(const std::string& name) const {
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second.value;
}

float Input::axisRaw(const std::string& name) const {
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second.raw;
}

bool Input::buttonHeld(const std::string& name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    for (Key k : it->second.keys) if (keys[size_t(k)]) return true;
    for (int b : it->second.padButtons) if (padButtonHeld(b)) return true;
    return false;
}

bool Input::buttonPressed(const std::string& name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    for (Key k : it->second.keys) if (keysDown[size_t(k)]) return true;
    for (int b : it->second.padButtons) if (padButtonPressed(b)) return true;
    return false;
}

bool Input::buttonReleased(const std::string& name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    for (Key k : it->second.keys) if (keysUp[size_t(k)]) return true;
    for (int b : it->second.padButtons) if (padButtonReleased(b)) return true;
    return false;
}

bool Input::keyHeld(Key k) const { return keys[size_t(k)]; }
bool Input::keyPressed(Key k) const { return keysDown[size_t(k)]; }
bool Input::keyReleased(Key k) const { return keysUp[size_t(k)]; }
bool Input::padButtonHeld(int i) const { return i >= 0 && i < kPadButtons && pad[size_t(i)]; }
bool Input::padButtonPressed(int i) const { return i >= 0 && i < kPadButtons && padDown[size_t(i)]; }
bool Input::padButtonReleased(int i) const { return i >= 0 && i < kPadButtons && padUp[size_t(i)]; }

}  // namespace vr
