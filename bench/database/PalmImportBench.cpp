// Importing a Palm-format connection database of 20,000 records, against a
// bare insert of the same records into a property database in one
// transaction (the floor the import builds on).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchDeviceRoot.h"
#include "bench/support/ProviderPalmFile.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/PalmConnectionFile.h"
#include "core/database/RecordLayout.h"
#include "core/services/DecString.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/ui/MessageBox.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"

namespace {

constexpr int kRecords = 20000;
const char16_t* kPath = u"\\bench.pdb";

// A temporary device root holding the file: 20,000 provider records.
struct BenchDevice {
    BenchDevice() {
        plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest&) { return plat::ui::IDOK; });
        auto bytes = velmora::bench::providerPalmFile(kRecords);
        plat::writeWholeFile(kPath, bytes.data(), bytes.size());
    }
    velmora::bench::BenchDeviceRoot root;
};

BenchDevice& device() {
    static BenchDevice d;
    return d;
}

void BM_PalmImport(benchmark::State& state) {
    device();
    for (auto _ : state) {
        CQVRDatabase db;
        if (!db.ResetDBsFromPDB(kPath)) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PalmImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareObjectStoreInsert(benchmark::State& state) {
    device();
    // The same records, parsed once, as the properties the import stores.
    std::vector<std::vector<plat::Property>> records;
    PalmConnectionFile file;
    file.open(kPath);
    file.readHeader();
    file.forEachRecord([&](const PalmConnectionFile::TypedRecord& record) {
        if (record.fields)
            records.push_back(*record.fields);
        return true;
    });
    const RecordLayout& layout = *recordLayout(ELEM_ISP);
    for (auto _ : state) {
        plat::PropertyDatabase::removeByName(u"bench_bare");
        plat::PropertyDatabase::create(u"bench_bare", 0, sortOrdersOf(layout));
        auto db = plat::PropertyDatabase::open(u"bench_bare");
        plat::Transaction transaction;
        for (const auto& props : records) {
            db->write(0, props);
        }
        transaction.commit();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_BareObjectStoreInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
