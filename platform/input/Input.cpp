/*
 * Turns queued input events into per-frame control states and reads the definitions of named axes
 * and buttons from JSON. update() first clears the flags that last one frame, then applies the
 * queue in order to the held keys, pad and pointers, and last works out each axis from the
 * resulting state, so every query answers for the same moment until the next update(). Named
 * buttons keep no state of their own: they are looked up in the key and pad arrays. carry() and
 * restore() move the state that outlives a frame from one Input to another.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/content/JsonReader.h"

namespace vr {

namespace {
struct KeyName {
    Key key;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {Key::Space, "space"},
    {Key::Escape, "escape"},
    {Key::Return, "return"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::A, "a"},
    {Key::D, "d"},
    {Key::W, "w"},
    {Key::S, "s"},
    {Key::F11, "f11"},
    {Key::LeftAlt, "left alt"},
    {Key::RightAlt, "right alt"},
    {Key::P, "p"},
    {Key::Back, "back"},
    {Key::Menu, "menu"},
    {Key::PlayPause, "play pause"},
};

// A null list gives no keys. An entry that is not a string is treated like an unknown name, and
// the error's path ends in the entry's position, so a bad second entry is reported at "/1".
std::vector<Key> readKeys(JsonReader& r, const char* key) {
    std::vector<Key> out;
    const Json& list = r.raw(key);
    if (list.is_null()) return out;
    if (!list.is_array()) r.fail(key, "wrong type: expected a list of key names");
    for (size_t i = 0; i < list.size(); ++i) {
        const Key k = list[i].is_string() ? keyFromName(list[i].get<std::string>()) : Key::Unknown;
        if (k == Key::Unknown)
            throw ContentError(r.file(), r.pathOf(key) + "/" + std::to_string(i),
                               "unknown key name");
        out.push_back(k);
    }
    return out;
}

// `count` is one past the highest index allowed: with a count of 6, the values 0 to 5 pass and 6
// is refused. Checking here keeps out-of-range indices out of definitions loaded from a file.
std::vector<int> readIndices(JsonReader& r, const char* key, int count, const char* what) {
    std::vector<int> out;
    const Json& list = r.raw(key);
    if (list.is_null()) return out;
    if (!list.is_array())
        r.fail(key, std::string("wrong type: expected a list of ") + what + " indices");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = r.pathOf(key) + "/" + std::to_string(i);
        const int v = JsonReader::toInt(list[i], r.file(), path);
        if (v < 0 || v >= count)
            throw ContentError(r.file(), path,
                               std::string("no ") + what + " " + std::to_string(v) + " (0.." +
                                   std::to_string(count - 1) + ")");
        out.push_back(v);
    }
    return out;
}

// Objects of named entries ("axes", "buttons"): each entry read by `read`.
template <class F>
void readEntries(JsonReader& doc, const char* key, F&& read) {
    const Json& entries = doc.raw(key);
    if (entries.is_null()) return;
    if (!entries.is_object()) doc.fail(key, "wrong type: expected an object of named entries");
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // The reader gets the path down to this entry, so an error inside it names the axis or
        // button concerned.
        JsonReader r(*it, doc.file(), jsonPathJoin(doc.pathOf(key), it.key()));
        read(it.key(), r);
        r.finish();
    }
}
}  // namespace

Key keyFromName(const std::string& name) {
    std::string n = name;
    // The name is lowered before the comparison, so "Left Alt" finds "left alt". Taking unsigned
    // char matters because tolower is undefined for negative values, which a plain char may hold.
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
    // The name is copied first because the next line moves the definition it lives in.
    const std::string name = a.name;
    // The whole state is replaced, so defining an axis again also resets its smoothed value to 0.
    axes[name] = AxisState{std::move(a)};
}

void Input::defineButton(ButtonDefinition b) {
    const std::string name = b.name;
    buttons[name] = std::move(b);
}

void Input::loadDefinitions(const std::string& file) {
    const Json doc = readContentJson(file);
    JsonReader top(doc, file, "");
    top.text("about");  // free text for whoever edits the file
    // Parsed in full before any is defined, so a bad file leaves the old definitions alone.
    std::vector<AxisDefinition> newAxes;
    std::vector<ButtonDefinition> newButtons;
    readEntries(top, "axes", [&](const std::string& name, JsonReader& r) {
        AxisDefinition d;
        d.name = name;
        d.negativeKeys = readKeys(r, "negativeKeys");
        d.positiveKeys = readKeys(r, "positiveKeys");
        d.padAxes = readIndices(r, "padAxes", kPadAxes, "pad axis");
        d.invertPadAxis = r.boolean("invertPadAxis", d.invertPadAxis);
        d.negativePadButtons = readIndices(r, "negativePadButtons", kPadButtons, "pad button");
        d.positivePadButtons = readIndices(r, "positivePadButtons", kPadButtons, "pad button");
        d.sensitivity = r.real("sensitivity", d.sensitivity);
        if (d.sensitivity < 0) r.fail("sensitivity", "must be 0 or more");
        d.gravity = r.real("gravity", d.gravity);
        if (d.gravity < 0) r.fail("gravity", "must be 0 or more");
        d.deadZone = r.real("deadZone", d.deadZone);
        // A dead zone of 1 would make update() divide by 1 - deadZone, which is 0.
        if (d.deadZone < 0 || d.deadZone >= 1)
            r.fail("deadZone", "must be from 0 up to (not including) 1");
        d.snap = r.boolean("snap", d.snap);
        newAxes.push_back(std::move(d));
    });
    readEntries(top, "buttons", [&](const std::string& name, JsonReader& r) {
        ButtonDefinition d;
        d.name = name;
        d.keys = readKeys(r, "keys");
        d.padButtons = readIndices(r, "padButtons", kPadButtons, "pad button");
        newButtons.push_back(std::move(d));
    });
    top.finish();
    // Entries are added or replaced by name; axes and buttons that the file does not mention stay
    // defined.
    for (auto& a : newAxes) defineAxis(std::move(a));
    for (auto& b : newButtons) defineButton(std::move(b));
}

// Keeps the list of pointers that are down and, apart from it, the one primary pointer that the
// single-pointer queries report. Called by update() for each pointer event, in order.
void Input::applyPointer(const InputEvent& e) {
    pointerEventsThisFrame.push_back(e);
    auto it = std::find_if(activePointers.begin(), activePointers.end(),
                           [&](const PointerState& p) { return p.id == e.index; });
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            device = Device::Pointer;
            // A second down for an id already in the list only moves it, so each id has at most
            // one entry.
            if (it == activePointers.end())
                activePointers.push_back({e.index, e.position, true});
            else
                it->position = e.position;
            // Only a pointer that arrives while there is no primary takes the role. When the
            // primary lifts, a finger that is still down does not inherit it; the next pointer to
            // go down does.
            if (primaryPointer < 0) {
                primaryPointer = e.index;
                pointerIsDown = true;
                pointerWentDown = true;
                pointer = e.position;
            }
            break;
        case InputEvent::Kind::PointerMove:
            if (it != activePointers.end()) it->position = e.position;
            // A mouse moving with no button down still says where it is.
            if (e.index == primaryPointer || (primaryPointer < 0 && e.index == 0))
                pointer = e.position;
            break;
        case InputEvent::Kind::PointerUp:
            // Erasing invalidates the iterator, so the lines below work from the event alone. An
            // up for an id that was never down changes nothing in the list.
            if (it != activePointers.end()) activePointers.erase(it);
            if (e.index == primaryPointer) {
                primaryPointer = -1;
                pointerIsDown = false;
                pointerWentUp = true;
                pointer = e.position;
            }
            break;
        default:
            break;
    }
}

// Must run once per frame: the pressed and released flags describe what lies between two calls,
// and a second call in the same frame would clear them.
void Input::update(float dt) {
    keysDown.fill(false);
    keysUp.fill(false);
    padDown.fill(false);
    padUp.fill(false);
    pointerWentDown = pointerWentUp = false;
    anyWentDown = false;
    pointerEventsThisFrame.clear();
    callsThisFrame.clear();
    for (const InputEvent& e : queued) {
        const size_t k = size_t(e.key);
        // This covers pad buttons only. The same `index` field holds an axis number in PadAxis
        // events, which are checked against kPadAxes in their own case.
        const bool padOk = e.index >= 0 && e.index < kPadButtons;
        switch (e.kind) {
            case InputEvent::Kind::KeyDown:
                // Set before the key is checked, so that a key without a name here still counts
                // for anyPressed().
                anyWentDown = true;
                if (e.key == Key::Unknown || e.key == Key::Count) break;
                // A repeated KeyDown for a key already held is no new press: it neither sets the
                // pressed flag again nor lifts a claim on the key.
                if (!keys[k]) {
                    keysDown[k] = true;
                    keysClaimed[k] = false;
                }
                keys[k] = true;
                device = Device::Keys;
                break;
            case InputEvent::Kind::KeyUp:
                if (e.key == Key::Unknown || e.key == Key::Count) break;
                // A release is reported only for a key that was held and whose press nobody
                // claimed. When down and up arrive in one frame, both flags are set although the
                // key ends up not held.
                if (keys[k] && !keysClaimed[k]) keysUp[k] = true;
                keys[k] = false;
                break;
            case InputEvent::Kind::PadDown:
                anyWentDown = true;
                if (!padOk) break;
                if (!pad[size_t(e.index)]) {
                    padDown[size_t(e.index)] = true;
                    padClaimed[size_t(e.index)] = false;
                }
                pad[size_t(e.index)] = true;
                device = Device::Pad;
                break;
            case InputEvent::Kind::PadUp:
                if (!padOk) break;
                if (pad[size_t(e.index)] && !padClaimed[size_t(e.index)])
                    padUp[size_t(e.index)] = true;
                pad[size_t(e.index)] = false;
                break;
            case InputEvent::Kind::PadAxis:
                // The finite check is needed because clamp lets a NaN through, and it would then
                // stay in the stick's state until the next event for that axis.
                if (e.index >= 0 && e.index < kPadAxes && std::isfinite(e.value)) {
                    padAxis[size_t(e.index)] = std::clamp(e.value, -1.0f, 1.0f);
                    // A resting stick drifts a little; only a real push counts as using the pad.
                    if (std::abs(e.value) > 0.5f) device = Device::Pad;
                }
                break;
            case InputEvent::Kind::PointerDown:
                anyWentDown = true;
                [[fallthrough]];
            case InputEvent::Kind::PointerMove:
            case InputEvent::Kind::PointerUp:
                applyPointer(e);
                break;
            case InputEvent::Kind::Call:
                callsThisFrame.push_back(e.operation);
                break;
        }
    }
    // Cleared only after all events are applied; callsThisFrame and pointerEventsThisFrame hold
    // their own copies for the rest of the frame.
    queued.clear();

    for (auto& [name, a] : axes) {
        const AxisDefinition& d = a.def;
        float target = 0;
        for (Key k : d.negativeKeys)
            if (keys[size_t(k)]) target -= 1;
        for (Key k : d.positiveKeys)
            if (keys[size_t(k)]) target += 1;
        for (int b : d.negativePadButtons)
            if (padButtonHeld(b)) target -= 1;
        for (int b : d.positivePadButtons)
            if (padButtonHeld(b)) target += 1;
        // Left and right held together cancel to 0, while two positive keys held together, or a
        // key and the D-pad, still count as 1.
        target = std::clamp(target, -1.0f, 1.0f);
        // Keys move the value toward the target at `sensitivity`, fall back at `gravity`, and
        // with `snap` an opposite press starts from 0.
        float v = a.keyValue;
        // With sensitivity 3 and dt 0.1 a key moves the value from 0 to 0.3, 0.6, 0.9 and then 1:
        // the min() shortens the last step so that it cannot pass the target.
        if (target != 0) {
            // The product is negative when value and target lie on opposite sides. From -0.6
            // toward 1, the step above ends at 0.3 with snap and at -0.3 without it.
            if (d.snap && v * target < 0) v = 0;
            v += std::copysign(std::min(std::abs(target - v), d.sensitivity * dt), target - v);
        } else if (v != 0) {
            // A value closer to 0 than one step becomes exactly 0 instead of swinging past it:
            // with gravity 3 and dt 0.1, 0.5 falls to 0.2 and then to 0.
            const float fall = d.gravity * dt;
            v = std::abs(v) <= fall ? 0 : v - std::copysign(fall, v);
        }
        // The stick is kept apart from the key state: a released stick reads 0 at once instead
        // of coasting back at the keys' gravity.
        a.keyValue = v;
        // The key part is only the starting point; the loop below lets a stick replace it without
        // touching keyValue, from which the next frame's smoothing goes on.
        a.value = v;
        a.raw = target;
        for (int ax : d.padAxes) {
            const float s = padAxisValue(ax) * (d.invertPadAxis ? -1.0f : 1.0f);
            if (std::abs(s) <= d.deadZone) continue;
            // Rescaled so that the value starts at 0 on the dead zone's edge and still reaches 1.
            // With a dead zone of 0.19, a stick at 0.595 gives 0.405 / 0.81 = 0.5.
            const float scaled = std::copysign((std::abs(s) - d.deadZone) / (1 - d.deadZone), s);
            // The source further from 0 wins and a tie keeps the earlier one; they are never added
            // up. Keys at 0.3 with a stick at -0.5 read -0.5.
            if (std::abs(scaled) > std::abs(a.value)) a.value = scaled;
            if (std::abs(scaled) > std::abs(a.raw)) a.raw = scaled;
        }
    }
}

// A name that was never defined reads as 0, the same as an axis at rest.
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
    for (Key k : it->second.keys)
        if (keys[size_t(k)]) return true;
    for (int b : it->second.padButtons)
        if (padButtonHeld(b)) return true;
    return false;
}

// Looks at each key and pad button by itself, so pressing a second key of the same button reports
// a press again while the first is still held.
bool Input::buttonPressed(const std::string& name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    for (Key k : it->second.keys)
        if (keysDown[size_t(k)]) return true;
    for (int b : it->second.padButtons)
        if (padButtonPressed(b)) return true;
    return false;
}

// Likewise true as soon as one of the button's keys comes up, even if another one keeps
// buttonHeld() true.
bool Input::buttonReleased(const std::string& name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    for (Key k : it->second.keys)
        if (keysUp[size_t(k)]) return true;
    for (int b : it->second.padButtons)
        if (padButtonReleased(b)) return true;
    return false;
}

// Key::Count is no key, and the arrays have exactly that many entries, so the bound is checked
// before indexing.
bool Input::keyHeld(Key k) const {
    return k < Key::Count && keys[size_t(k)];
}
bool Input::keyPressed(Key k) const {
    return k < Key::Count && keysDown[size_t(k)];
}
bool Input::keyReleased(Key k) const {
    return k < Key::Count && keysUp[size_t(k)];
}
bool Input::padButtonHeld(int i) const {
    return i >= 0 && i < kPadButtons && pad[size_t(i)];
}
bool Input::padButtonPressed(int i) const {
    return i >= 0 && i < kPadButtons && padDown[size_t(i)];
}
bool Input::padButtonReleased(int i) const {
    return i >= 0 && i < kPadButtons && padUp[size_t(i)];
}
// Works from this frame's pressed flags, so it has to be called after update() and before the next
// one clears them. The mark stays with the key until it goes down afresh, however many frames
// later it is released.
void Input::claimPresses() {
    for (size_t k = 0; k < keysDown.size(); ++k)
        if (keysDown[k]) keysClaimed[k] = true;
    for (size_t b = 0; b < padDown.size(); ++b)
        if (padDown[b]) padClaimed[b] = true;
}

namespace {
// Flag i becomes bit i: with only Space (1) and Left (4) held, the result is 2 + 16 = 18. The
// assertion stops the build once an array outgrows 32 bits.
template <size_t N>
uint32_t bitsOf(const std::array<bool, N>& flags) {
    static_assert(N <= 32);
    uint32_t out = 0;
    for (size_t i = 0; i < N; ++i)
        if (flags[i]) out |= uint32_t(1) << i;
    return out;
}
// Overwrites every flag, clearing those whose bit is 0; bits past the array's end are ignored.
template <size_t N>
void setBits(std::array<bool, N>& flags, uint32_t bits) {
    for (size_t i = 0; i < N; ++i) flags[i] = (bits >> i) & 1;
}
}  // namespace

// Holds what the next update() builds on. The pressed and released flags and the events of this
// frame are left out because update() clears them, and an axis's value and raw because it computes
// them anew.
InputCarry Input::carry() const {
    // InputCarry spells out its array size, so a change to kPadAxes alone fails here at build
    // time.
    static_assert(kPadAxes == std::tuple_size_v<decltype(InputCarry::padAxes)>);
    InputCarry c;
    c.keys = bitsOf(keys);
    c.keysClaimed = bitsOf(keysClaimed);
    c.pad = bitsOf(pad);
    c.padClaimed = bitsOf(padClaimed);
    c.padAxes = padAxis;
    for (const auto& [name, a] : axes) c.axisKeyValues.emplace_back(name, a.keyValue);
    c.pointerDown = pointerIsDown;
    c.pointer = pointer;
    c.primaryPointer = primaryPointer;
    c.pointers = activePointers;
    c.device = int(device);
    return c;
}

// Puts the state back without computing any axis, so axis() and axisRaw() reflect it only after
// the next update().
void Input::restore(const InputCarry& c) {
    setBits(keys, c.keys);
    setBits(keysClaimed, c.keysClaimed);
    setBits(pad, c.pad);
    setBits(padClaimed, c.padClaimed);
    padAxis = c.padAxes;
    for (const auto& [name, value] : c.axisKeyValues)
        if (auto it = axes.find(name); it != axes.end()) it->second.keyValue = value;
    pointerIsDown = c.pointerDown;
    pointer = c.pointer;
    primaryPointer = c.primaryPointer;
    activePointers = c.pointers;
    // A number that matches no device falls back to the keys.
    device = c.device == int(Device::Pad)       ? Device::Pad
             : c.device == int(Device::Pointer) ? Device::Pointer
                                                : Device::Keys;
}

float Input::padAxisValue(int i) const {
    return i >= 0 && i < kPadAxes ? padAxis[size_t(i)] : 0.0f;
}

}  // namespace vr
