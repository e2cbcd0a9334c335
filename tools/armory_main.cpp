// armory OUTPUT_FOLDER [GEAR_ATLAS.webp]
#include <iostream>

#include "armory.h"

// The program name is skipped, so args[0] is the output folder.
int main(int argc, char** argv) {
    return tools::armory::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
