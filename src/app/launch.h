#pragma once
// The program's entry in every role: reads the user arguments, fixes the storage root and
// starts either the game server or the client on the main loop. It keeps no state of its own
// once the role has started.

#include <optional>
#include <string>
#include <vector>

class Launch {
public:
    enum class Role { server, client };

    // What the user arguments choose.
    struct Choice {
        Role role = Role::client;
        std::optional<std::string> data;  // the storage root of the last "--data="
    };
    static Choice choose(const std::vector<std::string>& args);

    // Starts the chosen role and runs it to its end; returns the process exit code.
    static int run(const std::vector<std::string>& args);
};
