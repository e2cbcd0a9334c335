#pragma once
// Test-drive builds and demos.
//
// A build code names a vehicle with its upgrades, crew, weapons and crew ranks in five
// comma-separated fields of digits, at most 18 characters, e.g. "12,333,3,223,333":
//   kind (decimal, no leading zero), engine/tire/frame levels (3 digits), manned seats n
//   (1 digit, driver included), weapon tier per seat (n digits), crew rank per seat (n digits).
// It comes from outside (command line, page address), so anything but that exact form is
// refused. The two demos stage scripted cars in a room for the test drive.
//
// Unlike the rest of sim/ this needs the profile (net/), so it is its own library, `loaner`.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "net/profile.h"
#include "net/profile_record.h"
#include "sim/hunt_drive.h"
#include "sim/kinds.h"

namespace sim {
class Room;
struct Car;
}  // namespace sim

namespace sim::loaner {

// The special vehicles in garage bay order (bays 1..3).
inline constexpr std::array<int, 3> SPECIAL = {kinds::DUMP_TRUCK, kinds::EXCAVATOR, kinds::MINIBUS};
// The longest code the rules allow: a two-digit kind and four seats.
inline constexpr std::size_t MAX_LENGTH = 18;

// The profile record of a build code; nothing when the code is not valid.
std::optional<net::ProfileRecord> decode(std::string_view text);
// A profile whose record is decode(text), with no profile file (never saved); nothing when the
// code is not valid.
std::optional<net::Profile> from_text(std::string_view text);

// The join spec a build code's car joins with; nothing when the code is not valid.
std::optional<JoinSpec> build_spec(std::string_view text);

// The offline hunt scenes with the player's car made from the scene's build code (the scenes live
// in sim, which cannot reach the profile the codes decode into). The client plays these.
class HuntScenes : public HuntDrive {
public:
    // Stages scene idx and answers the profile the player's car joined with: the custom build's
    // in scene 4 when it decodes, else the scene's own. The client keeps it as its local profile;
    // it has no file and is never saved.
    net::Profile stage_scene(int idx, const std::string& custom = {});
    std::optional<JoinSpec> _build(std::string_view code) override;

private:
    std::optional<net::Profile> _staged;  // the build last decoded while staging
};

// The two-car demo: two players stand side by side on the road, unstarted and unshielded.
void pair(Room& room);
// Lets the two demo cars go.
void start_pair(Room& room);
// Damages a car on the spot for the repair demo: a worn rear-right wheel, a broken front-left
// body corner under repair, and both roof-pod sides broken.
void damage_demo(Car& c);

}  // namespace sim::loaner
