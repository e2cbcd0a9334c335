#pragma once
// The public career room: the career room with 36 seats. Every seat starts with an earning bot
// or empty; a joining player takes a seat over, and the bot that drove it (for an empty seat,
// its paired foot soldier) is put aside with its garage until the player leaves. Each seat has
// its own running state, play time and notice, and a player's hunt limits (pot bookings, bounty
// locks, advance deposits, stunt locks and stunt pay) survive a rejoin or a change of role. A
// shared room keeps no checkpoint.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/career.h"

namespace sim {

class SharedCareer : public Career {
public:
    static constexpr int SEATS_COUNT = FIRST_FOOT;
    static constexpr std::array<double, 6> EXTRA_STARTS{96.0, 192.0, 284.0, 389.0, 510.0, 603.0};
    // For each seat the bot slot whose car and garage fill it; 36 or more marks an empty seat
    // whose player puts that foot soldier aside.
    static constexpr std::array<int, 36> TRAFFIC{
        12, 24, 6,  13, 30, 36,  //
        14, 7,  25, 33, 15, 37,  //
        16, 26, 17, 8,  31, 38,  //
        18, 9,  27, 19, 34, 39,  //
        20, 28, 10, 21, 32, 40,  //
        22, 11, 29, 35, 23, 41,
    };

    // A seat's own state beside its board row.
    struct Seat {
        bool player = false;  // a player holds the seat
        double played = 0.0;  // seconds the seat has driven
        bool resumed = false;
        bool running = false;
        std::vector<Notice> notices;
        std::string notice_room;  // storage set aside at join for the seat's first notice
    };
    // A bot put aside, kept under the slot it returns to.
    struct Reserve {
        Car car;
        BotGarage garage;
    };
    // Limits a departed player (or a retired bot) still had running.
    struct Remembered {
        double until = 0.0;
        std::vector<Booking> paid;
        std::vector<Booking> landings;
        FlatMap<int, double> locks;
        FlatMap<int, Booking> deposits;
        FlatMap<int, double> trick_locks;
    };

    SharedCareer();

    std::vector<Seat> seats;  // per seat 0..35
    std::map<int, Reserve> _reserve;
    std::map<std::string, Remembered> _recent;

    // -- Server interface ----------------------------------------------------------------------
    void join(int slot, const JoinSpec& spec) override;
    void leave(int slot) override;
    bool running_for(int slot) const override;
    // The seat's bulletin; nothing for a bot's seat or a slot outside the seats.
    std::optional<CareerBulletin> bulletin_for(int slot);
    bool bulletin_into(int slot, CareerBulletin& out) override {
        std::optional<CareerBulletin> seat = bulletin_for(slot);
        if (seat) out = std::move(*seat);
        return seat.has_value();
    }
    // Seconds the seat has driven (0 outside the seats).
    double played(int slot) const override;
    // A shared room saves nothing.
    CareerCheckpoint checkpoint() const { return {}; }
    bool checkpoint_into(CareerCheckpoint&) const override { return false; }

    int driver_slots() const override { return SEATS_COUNT; }
    int _bot_number(int slot) const override { return slot + 1; }
    bool _can_advance(const Inputs& inputs) override;
    void _controls(Car& c, const Input& cmd, double dt) override;
    void _note(Car& c, const std::string& line, int priority, double seconds = 2.3) override;

    // -- Inside the room -----------------------------------------------------------------------
    Car _vacant(int slot);
    int _bot_slot(int slot) const;
    void _retire_bot(int id);
    void _return_bot(int id);
    void _restore_recent(int slot, const std::string& key);
    void _remember_limits(int slot);
    void _stand_down(int slot);
    void _remove_actor(int slot);

private:
    bool _seat_of_player(int slot) const { return slot >= 0 && slot < SEATS_COUNT && seats[size_t(slot)].player; }
};

}  // namespace sim
