#pragma once
// How an import of a connection database file tells its caller how it goes:
// the Palm-format import (CQVRDatabase::ResetDBsFromPDB) and the export-file
// import (MakeDatabaseFromFlatFile) both run the same four steps and call the
// caller's ImportReport between them.
//
//   Validate  the whole file is read and checked; nothing is changed yet.
//   Import    the file's records are read into memory, with what the import
//             decides from them (e.g. the Palm import's new selection).
//   Stage     the records and the settings they bring are written in one
//             object-store transaction and committed, or nothing is.
//   HandOver  after the commit: the staged settings are applied to the
//             registry, and the dial-up entry is rebuilt for a new selection.
//
// Every call comes on the importing thread and never while the import's
// transaction is open (nor while its own caller's is, see below), so an
// implementation may show a message box or serve the window messages that
// wait (core/databaseui/DatabaseMessages.h does both). An implementation
// must not start another import from inside a call. The Stage step makes no
// call between stepStarted(Stage) and the end of its transaction.
//
// The import only reports; what it returns is its result either way. Each
// function does nothing by default, so a caller overrides what it uses.

#include "platform/Error.h"
#include "platform/Types.h"

enum class ImportStep {
    Validate,
    Import,
    Stage,
    HandOver,
};

enum class ImportFailure {
    NoDatabase,          // a corporate device without a connection database refuses a Palm import
    CannotOpen,          // the file cannot be opened or read: `error` is the system's code
    TooLarge,            // the file is larger than the import reads (kErrInvalidData)
    Damaged,             // not a complete file of its format (kErrInvalidData)
    NotCorporate,        // a corporate import of a plain export file (kErrInvalidData)
    RecordUnreadable,    // a record that passed the check could not be read again (kErrInvalidData)
    NotStored,           // the records could not be stored; the database is as it was
    SettingsNotApplied,  // records stored; their settings stay staged for the next program
    HandOverFailed,      // records stored; the dial-up entry was not rebuilt: `error` is the builder's status
};

class ImportReport {
public:
    virtual ~ImportReport() = default;
    // The step starts.
    virtual void stepStarted(ImportStep) {}
    // `done` pieces of the step's work are done (records read, providers
    // looked at); called every few of them, often enough for a window to
    // stay responsive when the implementation serves its messages here.
    virtual void progress(ImportStep, DWORD /*done*/) {}
    // Why the import stopped in the step, or (SettingsNotApplied,
    // HandOverFailed) why it is not complete although its records are
    // stored. The platform's last error says the same when it is called.
    virtual void failed(ImportStep, ImportFailure, DWORD /*error*/) {}
};

// Tells the report why the import stops (or is not complete) with `error` as
// the platform's last error, and leaves it so afterwards, also when the
// report's message box changed it.
inline void reportImportFailure(ImportReport& report, ImportStep step, ImportFailure failure, DWORD error) {
    plat::setLastError(error);
    report.failed(step, failure, error);
    plat::setLastError(error);
}
