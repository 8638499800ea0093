// Filling and searching a connection database of 10,000 ISP records.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchDeviceRoot.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/DecString.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"

namespace {

// Times bulk insertion into a CQVRDatabase and three kinds of look-up in it: by IMSI, by name and
// by id. The insertion benchmark refills an emptied database in each round, while each look-up
// benchmark builds its own filled one before its timed loop. All of them draw on the same
// generated records, so the look-ups can work out the expected id or position from kIspCount
// alone.
constexpr DWORD kIspCount = 10000;

using BenchDevice = velmora::bench::BenchDeviceRoot;

// Stores the getEString() form of the text, widened, rather than the plain text; the provider name
// skips this step.
void setScrambled(WCHAR* field, size_t width, const std::string& plain) {
    Decrypt::DecString s(plain.c_str());
    plat::copyToField(field, width, plat::ansiToWide(s.getEString()));
}

std::vector<ISP> makeIsps() {
    std::vector<ISP> isps(kIspCount);
    for (DWORD i = 0; i < kIspCount; ++i) {
        ISP& r = isps[i];
        std::memset(&r, 0, sizeof r);
        // Ids run from 10000 down to 1, so the first record added belongs last in key order.
        r.id = kIspCount - i;  // added in reverse key order
        r.countryId = 49;
        plat::copyToField(r.name, 50, plat::utf8ToWide("Provider " + std::to_string(r.id)));
        char mccMnc[8];
        // Ids 1 to 10000 give the distinct codes 10001 to 20000, five digits that fit the buffer
        // with their terminator.
        std::snprintf(mccMnc, sizeof mccMnc, "%05u", static_cast<unsigned>(10000 + r.id % 90000));
        setScrambled(r.mccMnc, 25, mccMnc);
        setScrambled(r.apn, 255, "internet.provider.example");
        setScrambled(r.dialHome, 55, "*99***1#");
        setScrambled(r.gprsUser, 255, "user");
        setScrambled(r.gprsPassword, 255, "password");
    }
    return isps;
}

void BM_AddIspArray(benchmark::State& state) {
    BenchDevice device;
    auto isps = makeIsps();
    CQVRDatabase db;
    for (auto _ : state) {
        // Emptying and recreating the database is not timed, and it keeps records of an earlier
        // round out of this one.
        state.PauseTiming();
        db.DeleteAllDBs();
        db.CreateDB(ELEM_ISP, 1);
        state.ResumeTiming();
        if (!db.AddISP(isps.data(), kIspCount))
            state.SkipWithError("AddISP failed");
    }
    state.SetItemsProcessed(state.iterations() * kIspCount);
}
BENCHMARK(BM_AddIspArray)->Unit(benchmark::kMillisecond)->Iterations(3);

class FilledDatabase {
public:
    FilledDatabase() {
        auto isps = makeIsps();
        db.CreateDB(ELEM_ISP, 1);
        db.AddISP(isps.data(), kIspCount);
    }
    // Declared before db, so the device root exists before the database is built and outlives it.
    BenchDevice device;
    CQVRDatabase db;
};

void BM_FindIspWithImsi(benchmark::State& state) {
    FilledDatabase filled;
    // The provider with the highest id is the last in record order.
    std::u16string imsi = plat::utf8ToWide(std::to_string(10000 + kIspCount) + "1234567890");
    for (auto _ : state) {
        // Starting again from 0 keeps an id found in the round before from passing the check. The
        // IMSI is 200001234567890, whose first five digits are the code of id 10000.
        DWORD id = 0;
        ISP isp;
        if (!filled.db.findISPWithIMSI(imsi, &id, &isp) || id != kIspCount)
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindIspWithImsi)->Unit(benchmark::kMillisecond);

void BM_FindString(benchmark::State& state) {
    FilledDatabase filled;
    std::u16string name = plat::utf8ToWide("Provider " + std::to_string(kIspCount));
    for (auto _ : state) {
        // The result is a zero-based position in id order: id 10000 sits at 9999 although it was
        // added first.
        if (filled.db.FindString(name, ELEM_ISP) != static_cast<LONG>(kIspCount - 1))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindString)->Unit(benchmark::kMillisecond);

void BM_FindById(benchmark::State& state) {
    FilledDatabase filled;
    for (auto _ : state) {
        // Looks up id 5000; the result is not checked, only kept from being optimised away.
        benchmark::DoNotOptimize(filled.db.Find(kIspCount / 2, ELEM_ISP));
    }
}
BENCHMARK(BM_FindById)->Unit(benchmark::kMicrosecond);

}  // namespace
