// The connection database side by side with bare SQLite doing the same work
// in the same run. Each benchmark times the suite's operation and then the
// bare counterpart for as many rounds, and reports both per operation and
// their ratio (suite / bare) as counters.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchDeviceRoot.h"
#include "bench/support/ProviderPalmFile.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/LookupKeys.h"
#include "core/database/PalmConnectionFile.h"
#include "core/database/RecordLayout.h"
#include "core/services/DecString.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/objectstore/RecordCodec.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"

extern char** environ;

namespace {

using velmora::bench::scrambled;

using Clock = std::chrono::steady_clock;

constexpr DWORD kIspCount = 10000;
constexpr int kImportRecords = 20000;
const char16_t* kPdbPath = u"\\bench.pdb";

// Times the suite's side and the bare side one after the other in every
// round (so that a busy machine slows both alike); reports both (µs per
// operation) and the ratio.
template <class Suite, class Bare>
void sideBySide(benchmark::State& state, Suite&& suite, Bare&& bare) {
    Clock::duration suiteTime{};
    Clock::duration bareTime{};
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        suite();
        const auto middle = Clock::now();
        bare();
        suiteTime += middle - start;
        bareTime += Clock::now() - middle;
        ++rounds;
    }
    double suiteSeconds = std::chrono::duration<double>(suiteTime).count() / static_cast<double>(rounds);
    double bareSeconds = std::chrono::duration<double>(bareTime).count() / static_cast<double>(rounds);
    state.counters["suite_us"] = suiteSeconds * 1e6;
    state.counters["bare_us"] = bareSeconds * 1e6;
    state.counters["ratio"] = suiteSeconds / bareSeconds;
}

// A device root in a fresh temporary folder. The fixtures that hold one are
// never destroyed (their open stores would otherwise be closed after the
// store's own teardown), so the folder is removed when the program ends.
class BenchDevice : public velmora::bench::BenchDeviceRoot {
public:
    BenchDevice() : BenchDeviceRoot(Removal::AtExit) {
        plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest&) { return plat::ui::IDOK; });
    }
};

// A bare SQLite file in the device root's folder.
class BareDb {
public:
    explicit BareDb(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
            std::abort();
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
    }
    ~BareDb() {
        for (auto* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        statements_.push_back(st);
        return st;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

std::string networkCodeOf(DWORD id) {
    char code[8];
    std::snprintf(code, sizeof code, "%05u", static_cast<unsigned>(10000 + id % 90000));
    return code;
}

std::vector<ISP> makeIsps() {
    std::vector<ISP> isps(kIspCount);
    for (DWORD i = 0; i < kIspCount; ++i) {
        ISP& r = isps[i];
        std::memset(&r, 0, sizeof r);
        r.id = kIspCount - i;  // added in reverse key order
        r.countryId = 49;
        plat::copyToField(r.name, 50, plat::utf8ToWide("Provider " + std::to_string(r.id)));
        plat::copyToField(r.mccMnc, 25, plat::ansiToWide(scrambled(networkCodeOf(r.id))));
        plat::copyToField(r.apn, 255, plat::ansiToWide(scrambled("internet.provider.example")));
        plat::copyToField(r.dialHome, 55, plat::ansiToWide(scrambled("*99***1#")));
        plat::copyToField(r.gprsUser, 255, plat::ansiToWide(scrambled("user")));
        plat::copyToField(r.gprsPassword, 255, plat::ansiToWide(scrambled("password")));
    }
    return isps;
}

// 10,000 providers in the connection database, and the same rows in a bare
// table with indexes on the plain network code, the name and the id.
class Providers {
public:
    Providers() : bare(device.path() / "bare.db") {
        auto isps = makeIsps();
        db.CreateDB(ELEM_ISP, 1);
        db.AddISP(isps.data(), kIspCount);
        const RecordLayout& layout = *recordLayout(ELEM_ISP);
        bare.exec("CREATE TABLE isp(id INTEGER, name TEXT, mccmnc TEXT, props BLOB)");
        bare.exec("CREATE INDEX isp_mccmnc ON isp(mccmnc, id)");
        bare.exec("CREATE INDEX isp_name ON isp(name)");
        bare.exec("CREATE INDEX isp_id ON isp(id)");
        bare.exec("BEGIN");
        sqlite3_stmt* insert = bare.prepare("INSERT INTO isp VALUES (?1, ?2, ?3, ?4)");
        for (const ISP& isp : isps) {
            std::string name = plat::wideToUtf8(isp.name);
            std::string code = networkCodeOf(isp.id);
            auto props = plat::RecordCodec::encode(recordToProperties(layout, &isp));
            sqlite3_bind_int64(insert, 1, isp.id);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 4, props.data(), static_cast<int>(props.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        bare.exec("COMMIT");
    }
    BenchDevice device;
    CQVRDatabase db;
    BareDb bare;
};

Providers& providers() {
    static Providers* p = new Providers();
    return *p;
}

// The provider with the highest id is the last in record order.
void BM_FindIspWithImsiLast(benchmark::State& state) {
    Providers& p = providers();
    std::u16string imsi = plat::utf8ToWide(networkCodeOf(kIspCount) + "1234567890");
    std::string code = networkCodeOf(kIspCount);
    sqlite3_stmt* st = p.bare.prepare("SELECT id, props FROM isp WHERE mccmnc = ?1 ORDER BY id LIMIT 1");
    sideBySide(
        state,
        [&] {
            DWORD id = 0;
            ISP isp;
            if (!p.db.findISPWithIMSI(imsi, &id, &isp) || id != kIspCount)
                state.SkipWithError("not found");
        },
        [&] {
            sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_ROW)
                std::abort();
            auto props = plat::RecordCodec::decode(static_cast<const uint8_t*>(sqlite3_column_blob(st, 1)),
                                                   static_cast<size_t>(sqlite3_column_bytes(st, 1)));
            benchmark::DoNotOptimize(props);
            sqlite3_reset(st);
        });
}
BENCHMARK(BM_FindIspWithImsiLast)->Unit(benchmark::kMicrosecond);

void BM_FindStringLastName(benchmark::State& state) {
    Providers& p = providers();
    std::u16string name = plat::utf8ToWide("Provider " + std::to_string(kIspCount));
    std::string plainName = "Provider " + std::to_string(kIspCount);
    sqlite3_stmt* st = p.bare.prepare("SELECT id FROM isp WHERE name = ?1");
    sideBySide(
        state,
        [&] {
            if (p.db.FindString(name, ELEM_ISP) != static_cast<LONG>(kIspCount - 1))
                state.SkipWithError("not found");
        },
        [&] {
            sqlite3_bind_text(st, 1, plainName.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_ROW)
                std::abort();
            sqlite3_reset(st);
        });
}
BENCHMARK(BM_FindStringLastName)->Unit(benchmark::kMicrosecond);

void BM_FindIdAtLastPosition(benchmark::State& state) {
    Providers& p = providers();
    sqlite3_stmt* st = p.bare.prepare("SELECT rowid FROM isp WHERE id = ?1");
    sideBySide(
        state,
        [&] {
            if (p.db.Find(kIspCount, ELEM_ISP) != kIspCount - 1)
                state.SkipWithError("not found");
        },
        [&] {
            sqlite3_bind_int64(st, 1, kIspCount);
            if (sqlite3_step(st) != SQLITE_ROW)
                std::abort();
            sqlite3_reset(st);
        });
}
BENCHMARK(BM_FindIdAtLastPosition)->Unit(benchmark::kMicrosecond);

// 10,000 records of two integer properties in a property database with one
// order on the first, and the same stored bytes in a bare table: small
// records, so that stepping, not decoding, makes the time of a walk.
class SmallRecords {
public:
    static constexpr uint16_t kKey = 0x8001;
    static constexpr uint16_t kValue = 0x8002;
    static constexpr const char16_t* kName = u"Bench.Steps";

    SmallRecords() : bare(device.path() / "bare-steps.db") {
        plat::SortOrder order;
        order.propId = kKey;
        if (plat::PropertyDatabase::create(kName, 1, {order}) == 0)
            std::abort();
        auto db = plat::PropertyDatabase::open(kName);
        bare.exec("CREATE TABLE steps(id INTEGER, props BLOB)");
        bare.exec("CREATE INDEX steps_id ON steps(id)");
        bare.exec("BEGIN");
        sqlite3_stmt* insert = bare.prepare("INSERT INTO steps VALUES (?1, ?2)");
        plat::Transaction transaction;
        for (DWORD i = 1; i <= kIspCount; ++i) {
            const std::vector<plat::Property> props = {plat::Property::ofU32(kKey, i),
                                                       plat::Property::ofU32(kValue, i * 7)};
            if (!db || db->write(0, props) == 0)
                std::abort();
            auto bytes = plat::RecordCodec::encode(props);
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        if (!transaction.commit())
            std::abort();
        bare.exec("COMMIT");
    }
    BenchDevice device;
    BareDb bare;
};

SmallRecords& smallRecords() {
    static SmallRecords* r = new SmallRecords();
    return *r;
}

// Every record in order with its position and properties, against stepping
// one bare query and decoding the same stored bytes.
void BM_PositionalIteration(benchmark::State& state) {
    SmallRecords& r = smallRecords();
    auto handle = plat::PropertyDatabase::open(SmallRecords::kName);
    sqlite3_stmt* st = r.bare.prepare("SELECT props FROM steps ORDER BY id");
    sideBySide(
        state,
        [&] {
            DWORD index = 0;
            size_t n = 0;
            for (auto at = handle->seek(plat::SeekType::Beginning, 0, &index); at;
                 at = handle->seek(plat::SeekType::Current, 1, &index)) {
                benchmark::DoNotOptimize(handle->read());
                ++n;
            }
            if (n != kIspCount || index != kIspCount - 1)
                state.SkipWithError("wrong record count");
        },
        [&] {
            size_t n = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto props = plat::RecordCodec::decode(static_cast<const uint8_t*>(sqlite3_column_blob(st, 0)),
                                                       static_cast<size_t>(sqlite3_column_bytes(st, 0)));
                benchmark::DoNotOptimize(props);
                ++n;
            }
            sqlite3_reset(st);
            if (n != kIspCount)
                std::abort();
        });
    state.SetItemsProcessed(state.iterations() * kIspCount);
}
BENCHMARK(BM_PositionalIteration)->Unit(benchmark::kMillisecond);

// A Palm-format file of 20,000 provider records.
class ImportFile {
public:
    ImportFile() : bare(device.path() / "bare-import.db") {
        auto bytes = velmora::bench::providerPalmFile(kImportRecords);
        plat::writeWholeFile(kPdbPath, bytes.data(), bytes.size());
        // The records as the import stores them, for the bare side.
        PalmConnectionFile file;
        file.open(kPdbPath);
        file.readHeader();
        file.forEachRecord([&](const PalmConnectionFile::TypedRecord& record) {
            if (record.fields)
                records.push_back(plat::RecordCodec::encode(*record.fields));
            return true;
        });
        bare.exec("CREATE TABLE records(oid INTEGER PRIMARY KEY, db INTEGER, props BLOB, k0 BLOB)");
        bare.exec("CREATE INDEX records_k0 ON records(db, k0, oid)");
    }
    BenchDevice device;
    BareDb bare;
    std::vector<std::vector<uint8_t>> records;
};

ImportFile& importFile() {
    static ImportFile* f = new ImportFile();
    return *f;
}

// One prepared INSERT in one transaction: the records and their keys; over
// the records of the last round when `over`, else into an empty table (the
// emptying not timed). Seconds taken.
double bareImport(ImportFile& f, sqlite3_stmt* insert, bool over) {
    if (!over) {
        f.bare.exec("DELETE FROM records");
    }
    auto start = Clock::now();
    f.bare.exec("BEGIN");
    if (over) {
        f.bare.exec("DELETE FROM records");
    }
    int64_t key = 0;
    for (const auto& props : f.records) {
        ++key;
        uint8_t k[4] = {static_cast<uint8_t>(key >> 24), static_cast<uint8_t>(key >> 16),
                        static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
        sqlite3_bind_int64(insert, 1, 1);
        sqlite3_bind_blob(insert, 2, props.data(), static_cast<int>(props.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, k, 4, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    f.bare.exec("COMMIT");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// arg 0: the first import into an empty device; arg 1: an import over a full
// one. The suite's import and the bare one alternate round by round.
void BM_PalmImport(benchmark::State& state) {
    ImportFile& f = importFile();
    bool over = state.range(0) != 0;
    sqlite3_stmt* insert = f.bare.prepare("INSERT INTO records(db, props, k0) VALUES (?1, ?2, ?3)");
    CQVRDatabase db;
    if (over && !db.ResetDBsFromPDB(kPdbPath))
        state.SkipWithError("import failed");
    bareImport(f, insert, false);  // the full table an import "over" replaces
    double suiteSeconds = 0;
    double bareSeconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        if (!over) {
            state.PauseTiming();
            db.DeleteAllDBs();
            state.ResumeTiming();
        }
        auto one = Clock::now();
        if (!db.ResetDBsFromPDB(kPdbPath))
            state.SkipWithError("import failed");
        suiteSeconds += std::chrono::duration<double>(Clock::now() - one).count();
        bareSeconds += bareImport(f, insert, over);
        ++rounds;
    }
    suiteSeconds /= static_cast<double>(rounds);
    bareSeconds /= static_cast<double>(rounds);
    state.counters["suite_ms"] = suiteSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = suiteSeconds / bareSeconds;
    state.SetItemsProcessed(state.iterations() * kImportRecords);
}
BENCHMARK(BM_PalmImport)->ArgName("over_full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef VELMORA_DEVCTL_PATH
double runProgram(const std::vector<const char*>& argv) {
    auto start = Clock::now();
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// `devctl --help` from start to exit, against a program that loads only the
// C library.
void BM_DevctlHelpStartUp(benchmark::State& state) {
    std::vector<const char*> devctl = {VELMORA_DEVCTL_PATH, "--help", nullptr};
    std::vector<const char*> plain = {"/bin/true", nullptr};
    sideBySide(
        state, [&] { runProgram(devctl); }, [&] { runProgram(plain); });
}
BENCHMARK(BM_DevctlHelpStartUp)->Unit(benchmark::kMillisecond)->Iterations(20);
#endif

// The first look-up after the device root is taken up afresh, as in a
// program that has just started (its libraries already loaded): the store
// opened, the provider databases found, the provider looked up. Registered
// last: it drops the store every other benchmark's handles use.
void BM_FirstLookUpAfterOpen(benchmark::State& state) {
    Providers& p = providers();
    std::u16string imsi = plat::utf8ToWide(networkCodeOf(kIspCount) + "1234567890");
    Clock::duration lookUpTime{};
    int64_t rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plat::DeviceRoot::use(p.device.path());
        state.ResumeTiming();
        const auto start = Clock::now();
        CQVRDatabase db;
        DWORD id = 0;
        if (!db.findISPWithIMSI(imsi, &id, nullptr) || id != kIspCount)
            state.SkipWithError("not found");
        lookUpTime += Clock::now() - start;
        ++rounds;
    }
    state.counters["first_us"] = std::chrono::duration<double>(lookUpTime).count() / static_cast<double>(rounds) * 1e6;
}
BENCHMARK(BM_FirstLookUpAfterOpen)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
