/*
 * Chains the callback's writes, the staging of the settings and the commit, and stops at the first
 * that fails. The inner braces end the transaction before anything is logged or reported.
 */
#include "core/database/ImportStage.h"

#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"

bool runImportStage(ImportReport& report, const char16_t* notStoredLog,
                    const std::function<bool(plat::Transaction&, StagedSettings&)>& write) {
    report.stepStarted(ImportStep::Stage);
    DWORD error = 0;
    {
        plat::Transaction transaction;
        StagedSettings settings;
        // An unopened transaction: another writer held the store for the
        // whole busy time-out.
        if (transaction.isOpen() && write(transaction, settings) && settings.store() && transaction.commit()) {
            return true;
        }
        // Kept while the transaction still exists, because its rollback could change the last
        // error.
        error = plat::lastError();
    }
    GetLog()->LogPrintf(u"%s: %lu", notStoredLog, static_cast<unsigned long>(error));
    reportImportFailure(report, ImportStep::Stage, ImportFailure::NotStored, error);
    return false;
}
