#pragma once
// What the connection database has to tell the person using the program,
// told to the program instead: CQVRDatabase never shows a window or serves a
// window message itself. The program that owns a CQVRDatabase hands it the
// notices it implements (core/databaseui/DatabaseMessages.h shows them to a
// person); an object made without any tells nobody.
//
// Besides an import's report (ImportReport.h: the plain
// CQVRDatabase::ResetDBsFromPDB reports to the object's notices), the
// database tells:
//   betweenDatabases  between two databases that CreateDB creates or Reset
//                     deletes, when no transaction is open on the thread: a
//                     moment to serve a waiting window message.
//   tell              a text for the person: a record that could not be
//                     stored, a record loader given no record.
// Calls come on the thread that uses the CQVRDatabase, never while a
// transaction the database opened is open. An implementation must not use
// the same CQVRDatabase object from inside a call.

#include <string_view>

#include "core/database/ImportReport.h"

class DatabaseNotices : public ImportReport {
public:
    virtual void betweenDatabases() {}
    virtual void tell(std::u16string_view /*text*/) {}
};
