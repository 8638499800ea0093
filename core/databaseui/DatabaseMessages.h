#pragma once
// What a person sees of a Palm-format import: the ImportReport
// (ImportReport.h) that the plain entry points plug in. It shows why a file
// is not imported in a message box ("cannot open" with the file's error, a
// damaged file, a corporate device without a connection database) and
// serves one waiting window message at each progress call, so that the
// window of the program that imports stays responsive. The other failures
// are only logged, as the program's own dialogs say what follows from them.
// Used on the importing (UI) thread.

#include "core/database/ImportReport.h"

class PalmImportMessages : public ImportReport {
public:
    void progress(ImportStep step, DWORD done) override;
    void failed(ImportStep step, ImportFailure failure, DWORD error) override;
};
