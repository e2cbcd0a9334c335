/*
 * Passes the arguments after the program name to Launch and returns its exit code.
 */
#include <string>
#include <vector>

#include "launch.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Launch::run(args);
}
