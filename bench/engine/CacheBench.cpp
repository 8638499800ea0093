// The cache index over the content store: looking a page up, and adding a
// page to a full cache (one eviction each time), with a few thousand entries.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/browser/store/cache.h"
#include "platform/fs/DeviceRoot.h"
#include "tests/engine/browser/StoragePages.h"

namespace {

using namespace qvr;

// A fresh device root for one benchmark, removed afterwards.
class ScratchDevice {
public:
    ScratchDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        plat::DeviceRoot::use(path_);
    }
    ~ScratchDevice() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

constexpr uint32_t kPageSize = 200;

std::vector<uint8_t> page(const std::string& url) { return qvr::test::storagePage(url, 3600, 7, kPageSize); }

std::string url(int i) { return "http://bench.example/page" + std::to_string(i); }

// A cache holding `n` pages and no room for more.
struct FullCache {
    explicit FullCache(int n) {
        StoreOpen(&store, u"Velmora", nullptr);
        CacheOpenDatabase(true);
        CacheInitProtectedKeys();
        CacheWriteStatus(static_cast<uint32_t>(n) * kPageSize, 0);
        for (int i = 0; i < n; ++i) {
            auto p = page(url(i));
            CacheAddEntry(store, p.data());
        }
    }
    ~FullCache() {
        CacheFreeProtectedKeys();
        CacheCloseDatabase();
        StoreClose(&store);
    }
    StoreHandle* store = nullptr;
};

void BM_CacheLookup(benchmark::State& state) {
    ScratchDevice device;
    const int n = static_cast<int>(state.range(0));
    FullCache cache(n);
    int i = 0;
    for (auto _ : state) {
        StoreRecordSet* set = nullptr;
        CacheEntry entry;
        benchmark::DoNotOptimize(CacheLookup(cache.store, url(i++ % n).c_str(), &set, &entry));
        if (set) {
            set->Release();
        }
    }
}
BENCHMARK(BM_CacheLookup)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_CacheAddWithEviction(benchmark::State& state) {
    ScratchDevice device;
    const int n = static_cast<int>(state.range(0));
    FullCache cache(n);
    int i = n;
    for (auto _ : state) {
        auto p = page(url(i++));
        benchmark::DoNotOptimize(CacheAddEntry(cache.store, p.data()));
    }
}
BENCHMARK(BM_CacheAddWithEviction)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
