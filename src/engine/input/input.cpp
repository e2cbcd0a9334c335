/*
 * Gives keys their names and keeps the slots that turn a platform's touch ids into small finger
 * indices. A finger takes a slot on press, keeps its index while it moves and gives it back on
 * release or clear. Press, move and release all look the id up with find first.
 */
#include "engine/input/input.h"

#include <array>

namespace engine {

std::string_view key_name(Key key) {
    // The names stand in the enum's order, because the key's value is the index: Key::Num0 is 27,
    // after None and 26 letters. A key added to the enum needs its name at the same place.
    static constexpr std::array<std::string_view, size_t(Key::KpPeriod) + 1> NAMES = {
        "", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
        "V", "W", "X", "Y", "Z", "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9", "F1",
        "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Escape", "Enter", "Tab", "Space",
        "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown", "Left", "Right", "Up", "Down",
        "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "LeftMeta", "RightMeta",
        "CapsLock", "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Apostrophe",
        "Grave", "Comma", "Period", "Slash", "Kp0", "Kp1", "Kp2", "Kp3", "Kp4", "Kp5", "Kp6", "Kp7", "Kp8", "Kp9",
        "KpEnter", "KpPlus", "KpMinus", "KpMultiply", "KpDivide", "KpPeriod"};
    size_t i = size_t(key);
    return i < NAMES.size() ? NAMES[i] : std::string_view{};
}

int FingerTable::press(int64_t id, Vec2 at) {
    int known = find(id);
    if (known >= 0) {
        _slots[known].last = at;
        return known;
    }
    // With fingers 0 and 1 down, lifting 0 lets the next new id take 0 while the other keeps 1.
    for (int i = 0; i < MAX; ++i)
        if (!_slots[i].used) {
            _slots[i] = {true, id, at};
            return i;
        }
    return -1;
}

int FingerTable::find(int64_t id) const {
    for (int i = 0; i < MAX; ++i)
        if (_slots[i].used && _slots[i].id == id) return i;
    return -1;
}

int FingerTable::move(int64_t id, Vec2 at, Vec2* relative) {
    int i = find(id);
    if (i < 0) return -1;
    // Must come before last is overwritten; an unknown id leaves relative untouched.
    if (relative) *relative = at - _slots[i].last;
    _slots[i].last = at;
    return i;
}

int FingerTable::release(int64_t id) {
    int i = find(id);
    if (i >= 0) _slots[i].used = false;
    return i;
}

void FingerTable::clear() {
    for (Slot& s : _slots) s.used = false;
}

int FingerTable::down() const {
    int n = 0;
    for (const Slot& s : _slots) n += s.used ? 1 : 0;
    return n;
}

}  // namespace engine
