// Property databases: bulk import in one transaction, seek-equal and
// positional iteration.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace {

using namespace plat;

// A fresh device root for one benchmark, removed afterwards.
class ScratchDevice {
public:
    ScratchDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        DeviceRoot::use(path_);
    }
    ~ScratchDevice() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

std::vector<Property> ispRecord(uint32_t id) {
    return {Property::ofText(301, std::u16string(u"Provider ").append(1, static_cast<char16_t>(u'A' + id % 26))),
            Property::ofText(302, u"0049123456789"), Property::ofU32(311, id), Property::ofU32(312, 49),
            Property::ofText(313, u"3236323130")};
}

// Creates QVR_ISP_DB with `n` records (keys 0, 2, 4, ...), written in one transaction.
bool fill(uint32_t n) {
    PropertyDatabase::removeByName(u"QVR_ISP_DB");
    if (!PropertyDatabase::create(u"QVR_ISP_DB", 1, {SortOrder{311, PropType::UI4}})) {
        return false;
    }
    auto db = PropertyDatabase::open(u"QVR_ISP_DB");
    Transaction tx;
    for (uint32_t i = 0; i < n; ++i) {
        // Keys out of insertion order, as an import from another order brings them.
        if (!db->write(0, ispRecord(((i * 7919u) % n) * 2))) {
            return false;
        }
    }
    return tx.commit();
}

void BM_BulkInsert20000InOneTransaction(benchmark::State& state) {
    ScratchDevice device;
    for (auto _ : state) {
        if (!fill(20000)) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_BulkInsert20000InOneTransaction)->Unit(benchmark::kMillisecond);

// Finds records by key; with index:1 each seek also reports the record's
// position, which counts the records before it.
void BM_SeekEqualIn10000(benchmark::State& state) {
    ScratchDevice device;
    if (!fill(10000)) {
        state.SkipWithError("import failed");
        return;
    }
    auto db = PropertyDatabase::open(u"QVR_ISP_DB");
    bool withIndex = state.range(0) != 0;
    uint32_t i = 0;
    for (auto _ : state) {
        DWORD index = 0;
        auto oid = db->seek(SeekType::ValueFirstEqual, (i++ % 10000) * 2, withIndex ? &index : nullptr);
        benchmark::DoNotOptimize(oid);
    }
}
BENCHMARK(BM_SeekEqualIn10000)->ArgName("index")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reads every record by stepping one position at a time, with its index.
void BM_PositionalIteration10000(benchmark::State& state) {
    ScratchDevice device;
    if (!fill(10000)) {
        state.SkipWithError("import failed");
        return;
    }
    auto db = PropertyDatabase::open(u"QVR_ISP_DB");
    for (auto _ : state) {
        DWORD index = 0;
        size_t n = 0;
        for (auto at = db->seek(SeekType::Beginning, 0, &index); at; at = db->seek(SeekType::Current, 1, &index)) {
            benchmark::DoNotOptimize(db->read());
            ++n;
        }
        if (n != 10000 || index != 9999) {
            state.SkipWithError("wrong record count");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PositionalIteration10000)->Unit(benchmark::kMillisecond);

}  // namespace
