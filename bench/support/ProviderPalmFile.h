#pragma once
// The Palm-format connection database the import benchmarks read: one
// connection type and `records` - 1 providers of network 262 with scrambled
// fields, as a desktop would deliver them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/services/DecString.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"

namespace velmora::bench {

inline std::string scrambled(const std::string& plain) {
    Decrypt::DecString text(plain.c_str());
    return text.getEString();
}

inline std::vector<uint8_t> providerPalmFile(int records) {
    velmora::pdbbuild::ConnectionDatabaseBuilder builder;
    builder.setVersion(3);
    builder.addTyped(5, {"1", "GSM"});
    for (int i = 1; i < records; ++i) {
        std::vector<std::string> texts = {std::to_string(i), "262", "Provider " + std::to_string(i)};
        for (int f = 0; f < 15; ++f) {
            texts.push_back(scrambled(f == 7 ? "internet.provider.example" : std::to_string(i * 31 + f)));
        }
        texts.push_back(scrambled("1"));
        texts.push_back(scrambled(""));
        texts.push_back(scrambled(""));
        texts.push_back("224");
        texts.push_back(scrambled("32"));
        texts.push_back("0");
        for (int f = 0; f < 4; ++f)
            texts.push_back(scrambled("0"));
        builder.addTyped(2, texts);
    }
    return builder.build();
}

}  // namespace velmora::bench
