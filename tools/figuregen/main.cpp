// figuregen CONTENT_DIR: writes the character figures and their clips into the content folder.
#include "FigureWriter.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: figuregen CONTENT_DIR\n");
        return 2;
    }
    std::string error;
    if (!figures::WriteAll(argv[1], error)) {
        std::fprintf(stderr, "figuregen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
