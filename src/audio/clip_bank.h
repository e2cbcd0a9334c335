#pragma once
// The game's sound clips by file name, read once from one folder and shared by every player. A
// clip that is missing or cannot be decoded is reported once on standard error and stays
// silent (nullptr); nothing stops for it.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/audio/clip.h"

namespace audio {

class ClipBank {
public:
    explicit ClipBank(std::string folder = "assets/audio") : _folder(std::move(folder)) {}

    const std::string& folder() const { return _folder; }
    // The clip of that file name in the folder, or nullptr (reported the first time).
    std::shared_ptr<const engine::Clip> get(std::string_view name);
    // Puts a clip under a name in place of the file (tests, generated clips).
    void put(std::string name, engine::Clip clip);
    // Names reported as missing or damaged so far.
    const std::set<std::string>& failed() const { return _failed; }

private:
    std::string _folder;
    std::map<std::string, std::shared_ptr<const engine::Clip>, std::less<>> _clips;
    std::set<std::string> _failed;
};

}  // namespace audio
