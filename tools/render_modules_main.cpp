// render_modules OUTPUT_FOLDER [slug ...]
#include <iostream>

#include "render_modules.h"

// Skips argv[0], the program's own name; run's result becomes the exit code.
int main(int argc, char** argv) {
    return tools::render_modules::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
