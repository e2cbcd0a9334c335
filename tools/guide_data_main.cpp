// guide_data OUTPUT.json
#include <iostream>

#include "guide_data.h"

// Skips argv[0], the program name, so run gets only the user's arguments.
int main(int argc, char** argv) {
    return tools::guide_data::run(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
