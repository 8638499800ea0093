// pdbbuild: builds a Palm-format connection database from its readable
// description (DescriptionParser.h).
//
//   pdbbuild DESCRIPTION OUTPUT     host paths; "-" reads the description from stdin

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/services/DecString.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"
#include "tools/pdbbuild/DescriptionParser.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pdbbuild DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::string description;
    if (std::string(argv[1]) == "-") {
        description.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pdbbuild: cannot read %s\n", argv[1]);
            return 1;
        }
        description.assign(std::istreambuf_iterator<char>(in), {});
    }
    velmora::pdbbuild::ConnectionDatabaseBuilder builder;
    std::string error;
    auto scramble = [](std::string_view plain) {
        Decrypt::DecString text(std::string(plain).c_str());
        return std::string(text.getEString());
    };
    if (!velmora::pdbbuild::buildFromDescription(description, scramble, builder, error)) {
        std::fprintf(stderr, "pdbbuild: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    auto bytes = builder.build();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "pdbbuild: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
