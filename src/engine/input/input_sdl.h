#pragma once
// SDL2's events as our input records (desktop builds). Pure apart from the InputState it updates.

#include <SDL_events.h>

#include <optional>

#include "engine/input/input.h"

namespace engine::input_sdl {

// The record for an event, or nothing for events that are not input (or fingers we do not know).
// Losing focus also forgets every finger that is down.
std::optional<InputEvent> normalise(const SDL_Event& event, InputState& state);

// Position on a US keyboard.
Key key_from_scancode(SDL_Scancode code);
// Meaning; the character goes to `character` when the key is one (lower case), else 0.
Key key_from_keycode(SDL_Keycode code, char32_t* character = nullptr);

}  // namespace engine::input_sdl
