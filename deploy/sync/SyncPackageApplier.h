#pragma once
// What the end of a synchronisation does with the received package: split it
// into its two Palm database files in My Documents, import the connection
// database through QVR_DLL, leave the page package for the browser's next
// start, and delete the package. A damaged package (a part running past its
// end, or not a whole Palm database file) is deleted without touching
// anything else.

#include <span>
#include <string>

class SyncPackageApplier {
public:
    static constexpr const char16_t* kPackagePath = u"\\My Documents\\QVRSyncPkg.dat";
    static constexpr const char16_t* kConnectionDatabasePath = u"\\My Documents\\QVRChooserDB.pdb";
    static constexpr const char16_t* kPagePackagePath = u"\\My Documents\\QVRDrovix.pdb";

    static void apply();

    // Writes bytes to a new file in pieces of at most 1024; false (and no file
    // left behind) when the file cannot be created or written.
    static bool copyFile(std::span<const uint8_t> bytes, const std::u16string& target);
};
