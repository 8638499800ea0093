#pragma once
// What a person sees of the connection database: the DatabaseNotices
// (core/database/DatabaseNotices.h) that the programs hand their
// CQVRDatabase objects and the plain import entry plugs in. It shows a
// message box for each text the database tells and for why a Palm-format
// file is not imported ("cannot open" with the file's error, a damaged file,
// a corporate device without a connection database), and serves one waiting
// window message between the databases that are created or deleted and at
// each progress call of an import, so that the window of the program stays
// responsive. The import's other failures are only logged, as the program's
// own dialogs say what follows from them. Used on the program's UI thread.

#include "core/database/DatabaseNotices.h"

class DatabaseMessages : public DatabaseNotices {
public:
    void progress(ImportStep step, DWORD done) override;
    void failed(ImportStep step, ImportFailure failure, DWORD error) override;
    void betweenDatabases() override;
    void tell(std::u16string_view text) override;
};
