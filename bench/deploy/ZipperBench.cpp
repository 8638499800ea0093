// The self-installer unpacking archives of 250 to 2,000 members: the time per
// member stays the same as the members grow (linear, not quadratic), beside
// zlib alone writing and inflating the same members into one host folder;
// and both on the same archive round by round, for their ratio.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchDeviceRoot.h"
#include "deploy/zipper/ArchiveReader.h"
#include "deploy/zipper/SelfInstaller.h"
#include "deploy/zipper/ZipperPaths.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/MessageBox.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMemberBytes = 2048;

// A fresh device root for one benchmark, removed afterwards.
using ScratchDevice = velmora::bench::BenchDeviceRoot;

std::string gzip(const std::string& plain) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string memberContent(int64_t index) {
    std::string content(kMemberBytes, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 31 + static_cast<size_t>(index) * 7) % 251);
    }
    return content;
}

std::string memberName(int64_t index) { return "file" + std::to_string(index) + ".bin"; }

// The archive of `count` members, and each member's gzip data.
std::string buildArchive(int64_t count, std::vector<std::string>* members) {
    std::string archive;
    for (int64_t i = 0; i < count; ++i) {
        std::string data = gzip(memberContent(i));
        archive += archiveRecordHeader(archiveMemberName(memberName(i)), data.size()) + data;
        members->push_back(std::move(data));
    }
    return archive;
}

// The self-installer image: program bytes, package, little-endian length.
std::string selfInstallerImage(const std::string& package) {
    std::string image = "program" + package;
    const uint32_t n = static_cast<uint32_t>(package.size());
    for (int shift = 0; shift < 32; shift += 8) {
        image += static_cast<char>((n >> shift) & 0xFF);
    }
    return image;
}

// Both unpackers take the same archives, of 250 to 2000 members, so that
// their figures stand side by side.
void archiveSizes(benchmark::internal::Benchmark* run) {
    for (int64_t members : {250, 500, 1000, 2000}) {
        run->Arg(members);
    }
    run->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

// Puts the self-installer image of an archive of state.range(0) members
// where the installer finds it; the members' names in *members.
ZipperPaths placeImage(benchmark::State& state, std::vector<std::string>* members) {
    const std::string image = selfInstallerImage(gzip(buildArchive(state.range(0), members)));
    plat::createDirectory(u"\\My Documents");
    const ZipperPaths paths = ZipperPaths::forTopDir(u"Storage");
    if (!plat::writeWholeFile(paths.image, image.data(), image.size())) {
        state.SkipWithError("cannot write the image");
    }
    return paths;
}

void BM_SelfInstallerUnpacks(benchmark::State& state) {
    ScratchDevice device;
    auto previous = plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest&) { return plat::ui::IDOK; });
    std::vector<std::string> members;
    const ZipperPaths paths = placeImage(state, &members);
    for (auto _ : state) {
        if (!SelfInstaller(paths).run()) {
            state.SkipWithError("the install was refused");
            break;
        }
        state.PauseTiming();
        fs::remove_all(device.path() / "files" / "Storage");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    plat::ui::setMessageBoxResponder(previous);
}
BENCHMARK(BM_SelfInstallerUnpacks)->Apply(archiveSizes);

// zlib alone: each member's gzip data written to a file of one host folder
// and inflated next to it, then the compressed file removed.
void bareUnpack(const fs::path& folder, const std::vector<std::string>& members) {
    fs::create_directories(folder);
    for (size_t i = 0; i < members.size(); ++i) {
        const fs::path packed = folder / (memberName(static_cast<int64_t>(i)) + ".gz");
        if (FILE* out = std::fopen(packed.c_str(), "wb")) {
            std::fwrite(members[i].data(), 1, members[i].size(), out);
            std::fclose(out);
        }
        gzFile in = gzopen(packed.c_str(), "rb");
        FILE* plain = std::fopen((folder / memberName(static_cast<int64_t>(i))).c_str(), "wb");
        char buffer[16 * 1024];
        int n = 0;
        while (in && plain && (n = gzread(in, buffer, sizeof buffer)) > 0) {
            std::fwrite(buffer, 1, static_cast<size_t>(n), plain);
        }
        if (in) {
            gzclose(in);
        }
        if (plain) {
            std::fclose(plain);
        }
        fs::remove(packed);
    }
}

void BM_ZlibAloneUnpacks(benchmark::State& state) {
    ScratchDevice device;
    std::vector<std::string> members;
    buildArchive(state.range(0), &members);
    const fs::path folder = device.path() / "bare";
    for (auto _ : state) {
        bareUnpack(folder, members);
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZlibAloneUnpacks)->Apply(archiveSizes);

// The self-installer and zlib alone on the same archive, one after the other
// in every round (so that a busy machine and its disk slow both alike); both
// in ms per install and their ratio.
void BM_SelfInstallerVsZlibAlone(benchmark::State& state) {
    ScratchDevice device;
    auto previous = plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest&) { return plat::ui::IDOK; });
    std::vector<std::string> members;
    const ZipperPaths paths = placeImage(state, &members);
    const fs::path folder = device.path() / "bare";
    std::chrono::steady_clock::duration installerTime{};
    std::chrono::steady_clock::duration bareTime{};
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!SelfInstaller(paths).run()) {
            state.SkipWithError("the install was refused");
            break;
        }
        const auto middle = std::chrono::steady_clock::now();
        bareUnpack(folder, members);
        installerTime += middle - start;
        bareTime += std::chrono::steady_clock::now() - middle;
        ++rounds;
        state.PauseTiming();
        fs::remove_all(device.path() / "files" / "Storage");
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    if (rounds > 0) {
        const double installer = std::chrono::duration<double>(installerTime).count() / double(rounds);
        const double bare = std::chrono::duration<double>(bareTime).count() / double(rounds);
        state.counters["installer_ms"] = installer * 1e3;
        state.counters["bare_ms"] = bare * 1e3;
        state.counters["ratio"] = installer / bare;
    }
    plat::ui::setMessageBoxResponder(previous);
}
BENCHMARK(BM_SelfInstallerVsZlibAlone)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
