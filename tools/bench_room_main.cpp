// bench_room [measured steps = 1200] [fresh|idle|loaded ...]
#include <iostream>

#include "bench_room.h"

// The exit code is 1 for a refused argument, otherwise 0.
int main(int argc, char** argv) {
    return tools::bench_room::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
