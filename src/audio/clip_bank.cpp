/*
 * Looks a clip up by name in a map, loads it from the folder on a miss and stores the outcome,
 * null included, so a failed name is neither loaded nor reported again.
 */
#include "audio/clip_bank.h"

#include <cstdio>

namespace audio {

std::shared_ptr<const engine::Clip> ClipBank::get(std::string_view name) {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    std::string key(name);
    // Only plain file names: a name never reaches outside the folder.
    std::shared_ptr<const engine::Clip> clip;
    const bool plain = !key.empty() && key.find('/') == std::string::npos && key.find('\\') == std::string::npos &&
                       key != "." && key != "..";
    if (plain) clip = engine::load_clip(_folder + "/" + key);
    // A clip without a single frame counts as damaged.
    if (clip && clip->frames() <= 0) clip = nullptr;
    if (!clip && _failed.insert(key).second)
        std::fprintf(stderr, "audio: the clip %s/%s is missing or damaged; that sound stays silent\n",
                     _folder.c_str(), key.c_str());
    _clips.emplace(std::move(key), clip);
    return clip;
}

void ClipBank::put(std::string name, engine::Clip clip) {
    // Replaces a cached null too; holders of the earlier shared pointer keep their clip.
    _clips[std::move(name)] = std::make_shared<const engine::Clip>(std::move(clip));
}

}  // namespace audio
