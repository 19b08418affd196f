// The contouring program: reads the configuration and grid named on its command line and writes the
// contour drawing that the configuration names.

#include "tools/contour/ContourDrawing.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string message;
    int code = RunContourProgram(arguments, message);
    if (code != 0)
        std::fprintf(stderr, "qarcontour: %s\n", message.c_str());
    return code;
}
