/*
 * Registers the page's DOM listeners, copies the fields of mouse, wheel, touch and key events into
 * the plain structs of input_web, and queues the records its normalisers return. Each callback
 * gets its InputPage back through the user pointer, so the queue and the InputState belong to that
 * object, while the pointer lock's target and flag are shared by the whole program. Records wait
 * in the queue until take is called. The capture functions at the end rely on on_lock for their
 * answer, so they need an attached page.
 */
#include "engine/input/input_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/input/input_web.h"

// clang-format off
EM_JS(int, korveth_touch_points, (), {
    return (typeof navigator !== 'undefined' && navigator.maxTouchPoints > 0) ? 1 : 0;
});
// clang-format on

namespace engine {

namespace iw = input_web;

namespace {

// The canvas the pointer lock was asked for, for capture_mouse.
std::string g_lock_target = "#canvas";
// Set from the browser's report in on_lock, but cleared early by capture_mouse(false), so that
// on_lock can tell a lost lock from a released one.
bool g_locked = false;

iw::Modifiers mods(bool shift, bool ctrl, bool alt, bool meta) { return {shift, ctrl, alt, meta}; }

// The values stay in the browser's terms: button counts from 0 (0 left, 1 middle, 2 right), not
// from 1 as in InputEvent, and targetX and targetY are relative to the element listened on, in CSS
// pixels.
iw::MouseFields mouse_fields(const EmscriptenMouseEvent* e, iw::MouseFields::Kind kind) {
    iw::MouseFields f;
    f.kind = kind;
    f.time_ms = e->timestamp;
    f.button = e->button;
    f.buttons = e->buttons;
    f.x = double(e->targetX);
    f.y = double(e->targetY);
    f.movement_x = double(e->movementX);
    f.movement_y = double(e->movementY);
    f.mods = mods(e->shiftKey, e->ctrlKey, e->altKey, e->metaKey);
    return f;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* page = static_cast<InputPage*>(user);
    if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
        page->push(iw::pointer_leave(e->timestamp));
        return EM_FALSE;
    }
    iw::MouseFields::Kind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? iw::MouseFields::Down
                                 : type == EMSCRIPTEN_EVENT_MOUSEUP ? iw::MouseFields::Up
                                                                    : iw::MouseFields::Move;
    if (auto r = iw::mouse(mouse_fields(e, kind), page->state())) page->push(*r);
    return EM_FALSE;
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void* user) {
    auto* page = static_cast<InputPage*>(user);
    iw::WheelFields f;
    // A wheel event carries a mouse event inside, so its position and modifiers are copied the
    // same way. The deltas below stay in the unit that delta_mode names (0 pixels, 1 lines, 2
    // pages).
    f.mouse = mouse_fields(&e->mouse, iw::MouseFields::Move);
    f.delta_x = e->deltaX;
    f.delta_y = e->deltaY;
    f.delta_mode = int(e->deltaMode);
    if (auto r = iw::wheel(f, page->state())) page->push(*r);
    return EM_TRUE;  // keep the page from scrolling
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* page = static_cast<InputPage*>(user);
    iw::TouchFields f;
    f.kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? iw::TouchFields::Start
             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? iw::TouchFields::Move
             : type == EMSCRIPTEN_EVENT_TOUCHEND  ? iw::TouchFields::End
                                                  : iw::TouchFields::Cancel;
    f.time_ms = e->timestamp;
    f.mods = mods(e->shiftKey, e->ctrlKey, e->altKey, e->metaKey);
    // The list also holds fingers that did not change; passing them on would report touches that
    // stand still. At most 32 entries are read.
    for (int i = 0; i < e->numTouches && i < 32; ++i)
        if (e->touches[i].isChanged)
            f.changed.push_back({e->touches[i].identifier, double(e->touches[i].targetX), double(e->touches[i].targetY)});
    for (const InputEvent& r : iw::touch(f, page->state())) page->push(r);
    return EM_TRUE;  // no scrolling or zooming of the page under the fingers
}

// Returning true cancels the browser's default action for the key. The test goes by the physical
// code, and its arrow range relies on Left, Right, Up and Down standing together in Key.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* page = static_cast<InputPage*>(user);
    iw::KeyFields f;
    f.down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    f.time_ms = e->timestamp;
    f.key = e->key;
    f.code = e->code;
    f.location = int(e->location);
    f.repeat = e->repeat;
    f.mods = mods(e->shiftKey, e->ctrlKey, e->altKey, e->metaKey);
    InputEvent r = iw::key(f);
    page->push(r);
    // Keep Tab, Space and the arrows from moving the page's focus or scroll.
    return r.code == Key::Tab || r.code == Key::Space || (r.code >= Key::Left && r.code <= Key::Down);
}

EM_BOOL on_focus(int type, const EmscriptenFocusEvent* e, void* user) {
    (void)e;
    auto* page = static_cast<InputPage*>(user);
    // A focus event has no timestamp field, so the clock is read here, in milliseconds.
    double now = emscripten_performance_now();
    page->push(type == EMSCRIPTEN_EVENT_BLUR ? iw::focus_lost(now, page->state()) : iw::focus_gained(now));
    return EM_FALSE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* page = static_cast<InputPage*>(user);
    // Hiding the page counts as lost focus, but showing it again queues nothing here. A blur may
    // come as well, so FocusLost can arrive twice in a row.
    if (e->hidden) page->push(iw::focus_lost(emscripten_performance_now(), page->state()));
    return EM_FALSE;
}

EM_BOOL on_lock(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
    auto* page = static_cast<InputPage*>(user);
    // Needs the old g_locked, so it must run before the assignment below. After
    // capture_mouse(false) the flag is already false, and the browser's report of that release
    // queues nothing.
    if (!e->isActive && g_locked) page->push(iw::capture_lost(emscripten_performance_now()));
    g_locked = e->isActive;
    return EM_FALSE;
}

}  // namespace

// Without this the browser would go on calling back into a destroyed object.
InputPage::~InputPage() { detach(); }

// The listeners get this as their user pointer, so the object must stay at its address until
// detach. A second attach drops the old listeners first, while _canvas still names the old
// element.
bool InputPage::attach(const std::string& canvas) {
    detach();
    _canvas = canvas;
    g_lock_target = canvas;
    const char* c = _canvas.c_str();
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    bool ok = true;
    // Since &= does not short-circuit, one refusal makes the result false but the remaining
    // listeners are still registered.
    ok &= emscripten_set_mousedown_callback(c, this, EM_TRUE, on_mouse) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_mouseup_callback(c, this, EM_TRUE, on_mouse) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_mousemove_callback(c, this, EM_TRUE, on_mouse) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_mouseleave_callback(c, this, EM_TRUE, on_mouse) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_wheel_callback(c, this, EM_TRUE, on_wheel) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_touchstart_callback(c, this, EM_TRUE, on_touch) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_touchmove_callback(c, this, EM_TRUE, on_touch) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_touchend_callback(c, this, EM_TRUE, on_touch) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_touchcancel_callback(c, this, EM_TRUE, on_touch) == EMSCRIPTEN_RESULT_SUCCESS;
    // Keys are listened for on the window, because a canvas gets key events only while it has the
    // focus.
    ok &= emscripten_set_keydown_callback(win, this, EM_TRUE, on_key) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_keyup_callback(win, this, EM_TRUE, on_key) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_blur_callback(win, this, EM_TRUE, on_focus) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_focus_callback(win, this, EM_TRUE, on_focus) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_visibilitychange_callback(this, EM_TRUE, on_visibility) == EMSCRIPTEN_RESULT_SUCCESS;
    ok &= emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, on_lock) ==
          EMSCRIPTEN_RESULT_SUCCESS;
    // Set even after a refusal, so that detach removes the listeners that were accepted.
    _attached = true;
    return ok;
}

void InputPage::detach() {
    if (!_attached) return;
    const char* c = _canvas.c_str();
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    // A null callback removes the handler, so the targets here must match those in attach.
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseleave_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(win, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(win, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, nullptr);
    emscripten_set_focus_callback(win, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    _attached = false;
}

std::vector<InputEvent> InputPage::take() {
    std::vector<InputEvent> out;
    // Leaves the queue empty and keeps the order of arrival.
    out.swap(_queue);
    return out;
}

bool capture_mouse(bool on) {
    if (!on) {
        g_locked = false;  // asked for: not reported as lost
        return emscripten_exit_pointerlock() == EMSCRIPTEN_RESULT_SUCCESS;
    }
    // Browsers grant the lock only inside a user gesture; deferred, it is asked on the next one.
    EMSCRIPTEN_RESULT r = emscripten_request_pointerlock(g_lock_target.c_str(), EM_TRUE);
    // True means asked for, not granted: mouse_captured turns true only when on_lock hears from
    // the browser.
    return r == EMSCRIPTEN_RESULT_SUCCESS || r == EMSCRIPTEN_RESULT_DEFERRED;
}

bool mouse_captured() { return g_locked; }

bool touch_screen_present() { return korveth_touch_points() != 0; }

}  // namespace engine
