#pragma once
// The browser page's input: listens to the canvas and the window through Emscripten's html5.h,
// turns every DOM event into our records with the input_web normalisers and queues them until the
// main loop takes them. Browser builds only.

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {

class InputPage {
public:
    ~InputPage();
    // `canvas` is the CSS selector of the drawing canvas. False when the page refused a listener.
    bool attach(const std::string& canvas = "#canvas");
    void detach();
    // Set the pixel ratio (canvas pixels per CSS pixel) here when the canvas is resized.
    InputState& state() { return _state; }
    std::vector<InputEvent> take();

    void push(const InputEvent& e) { _queue.push_back(e); }
    const std::string& canvas() const { return _canvas; }

private:
    InputState _state;
    std::vector<InputEvent> _queue;
    std::string _canvas;
    bool _attached = false;
};

}  // namespace engine
