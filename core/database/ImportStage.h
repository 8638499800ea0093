#pragma once
// The stage step both imports share (ImportReport.h): one object-store
// transaction in which the import writes its records and gathers the
// settings they bring; the settings are staged with them (StagedSettings.h)
// and the whole is committed, or nothing is. Used on the importing thread.

#include <functional>

#include "core/database/ImportReport.h"
#include "core/database/StagedSettings.h"

namespace plat {
class Transaction;
}

// Reports that the step starts, opens the transaction and calls `write` in
// it, which writes the records and adds the settings to stage; false from it
// when something cannot be stored, with the platform's last error set.
// `write` must not call the report. Then stores the settings and commits.
// True when committed. Otherwise everything is rolled back, and after the
// transaction ended `notStoredLog` is logged with the error, the report is
// told NotStored and the last error says why.
bool runImportStage(ImportReport& report, const char16_t* notStoredLog,
                    const std::function<bool(plat::Transaction&, StagedSettings&)>& write);
