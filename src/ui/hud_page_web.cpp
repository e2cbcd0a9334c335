// The page window's "touchend" and "touchcancel", in the capture phase: mobile browsers can lose
// a touch's release on the canvas, so a window event that leaves no touch on the page releases
// the HUD's fingers at the end of the frame (unless a new touch came down since).
#include <emscripten/html5.h>

#include "ui/hud.h"

namespace ui {

namespace {

EM_BOOL on_window_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    int left = 0;
    for (int i = 0; i < e->numTouches; ++i) {
        if (!e->touches[i].isChanged) ++left;
    }
    if (left == 0) static_cast<Hud*>(user)->window_touch_end(type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
    return EM_FALSE;  // the canvas's own listeners still see the event
}

}  // namespace

void Hud::listen_page_touches(bool on) {
    const auto fn = on ? on_window_touch : nullptr;
    emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, fn);
    emscripten_set_touchcancel_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, fn);
}

}  // namespace ui
