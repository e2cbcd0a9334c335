#pragma once
// What the vehicle kit asks of the rider in each occupied seat, and the view of the frame's car
// records the riders aim along. The drawn rider lives with the figures, which build on this
// library; a program that draws riders installs their factory before it builds any kit.

#include <memory>
#include <vector>

#include "engine/gfx/node.h"
#include "engine/core/vec.h"
#include "sim/vec.h"

namespace sim {
struct Car;
struct Pulse;
}  // namespace sim

namespace art {

// A read-only view of the frame's car records, whatever record type the caller keeps (the
// room's own or the client's decoded copies).
class Records {
public:
    Records() = default;
    template <class T>
    Records(const std::vector<T>& list)  // NOLINT: a view of any list of car records
        : _data(list.data()), _count(list.size()), _at([](const void* d, size_t i) -> const sim::Car& {
              return static_cast<const T*>(d)[i];
          }) {}
    size_t size() const { return _count; }
    const sim::Car& operator[](size_t i) const { return _at(_data, i); }

private:
    const void* _data = nullptr;
    size_t _count = 0;
    const sim::Car& (*_at)(const void*, size_t) = nullptr;
};

class Rider : public engine::Node {
public:
    using Factory = std::unique_ptr<Rider> (*)();
    // The riders every later kit seats; none brings back the kit's own stand-in.
    static void install(Factory make);
    static std::unique_ptr<Rider> make();

    int _pulse = -1;      // id of the last shot observed
    int _following = -1;  // the car record followed, -1 none

    // Fits the rider to seat `seat` of `kind`: its origin is the seat's hip, its scale the seat's.
    virtual void setup(int seat, int kind, int rank, int capacity, int featured = -1) = 0;
    virtual void tick(double dt, double clock, double wound, engine::Vec3 impulse = {}, double turn = 0.0,
                      double road = 0.0, bool showroom = false, double yaw = 0.0, engine::Vec3 viewer = {},
                      bool inspect = false) = 0;
    virtual void follow(double dt, const sim::Car& source, const Records& actors) = 0;
    virtual void fire(sim::Vec2 direction = {}, double elevation = 0.0) = 0;
    // carries_target: the record names its target (a local room's); else the aim picks one.
    virtual void observe(const sim::Pulse* shot, const Records& actors, bool carries_target = false) = 0;
    virtual void pose(sim::Vec2 direction) = 0;
    virtual void rest_for_display() = 0;
    // The muzzle in world space; zero when the rider shows no gun.
    virtual engine::Vec3 flash_point() const = 0;
    // The torso's centre in the kit's space, where a thrown rider leaves the seat.
    virtual engine::Vec3 torso() const = 0;

protected:
    explicit Rider(std::string name) : engine::Node(std::move(name)) {}
};

}  // namespace art
