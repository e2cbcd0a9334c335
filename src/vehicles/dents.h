#pragma once
// Dented wheels and body corners. A dented copy of a part's mesh is made once per source mesh
// by moving its vertices (a flattened tyre; a creased, darkened body corner) and kept in a small
// cache; `sync` swaps the copies onto the parts a car's dent state names and puts the undented
// meshes back when the dents go.
//
// The cache and the parts share ownership of the copies: a copy the cache lets go lives on while
// a part still shows it.

#include <deque>
#include <map>
#include <memory>

#include "engine/gfx/mesh.h"

namespace cars {
class Car;
}
namespace sim {
struct Car;
}

namespace art::dents {

inline constexpr size_t LIMIT = 64;

// What a drawn vehicle keeps of its dents.
struct State {
    int dents = 0;  // the parts drawn dented now, in damage-mask order
    std::map<int, std::shared_ptr<engine::Mesh>> clean;  // part index -> its undented mesh
};

// Makes the drawn dents of car follow dent_mask less the lost parts of damage_mask (bits 0-3
// wheels, 4-7 body parts). Parts the vehicle does not have are left alone.
void sync(cars::Car& car, State& state, int dent_mask, int damage_mask);
// The same with the car record's dent state (`sim::workshop::dents`) and damage mask.
void sync(cars::Car& car, State& state, const sim::Car& c);

// The dented copy of original (tyre: the wheel form), from the cache or newly built; null for a
// null mesh.
std::shared_ptr<engine::Mesh> _pressed(const std::shared_ptr<engine::Mesh>& original, bool tyre);

// The cache, oldest insertion first. Each entry remembers its source weakly, so a freed source
// whose address is reused never hands out another mesh's copy.
struct Variant {
    std::weak_ptr<engine::Mesh> source;
    std::shared_ptr<engine::Mesh> copy;
};
std::deque<std::pair<const engine::Mesh*, Variant>>& _variants();

}  // namespace art::dents
