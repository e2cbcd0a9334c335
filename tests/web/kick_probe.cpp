// The explosion kick of the stage compiled to WebAssembly: the same camera offset and view matrix
// frame by frame as natively. The stage draws over the null renderer without prop meshes (Node.js
// has no page to fetch them), which the kick does not read.
#include <cstdio>
#include <string>
#include <vector>

#include "stage/kick_scene.h"

int main() {
    engine::Renderer renderer;
    const std::vector<std::string> failed = kick_scene::check(renderer, "/no-assets");
    for (const std::string& line : failed) std::printf("FAILED: %s\n", line.c_str());
    std::printf("kick probe: %zu failures\n", failed.size());
    return failed.empty() ? 0 : 1;
}
