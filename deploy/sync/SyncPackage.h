#pragma once
// The package the desktop sends during a synchronisation, "QVRSyncPkg.dat":
//
//   0          4      cSize, big-endian length of the connection database
//   4          4      bSize, big-endian length of the page package
//   8          cSize  the connection database (a Palm database file)
//   8 + cSize  bSize  the page package (a Palm database file)
//
// A package beginning with "moeZ", or shorter than four bytes, carries
// nothing. Pure parsing: every length and offset is checked against the
// bytes there are, nothing is read outside them.

#include <cstddef>
#include <cstdint>
#include <span>

class SyncPackage {
public:
    enum class Verdict {
        CarriesNothing,  // shorter than four bytes, or "moeZ"
        Damaged,         // a part runs past the end, or is not a whole Palm database file
        Usable,
    };

    // One file carried by the package.
    struct Part {
        size_t offset = 0;
        uint32_t size = 0;
        bool present() const { return size > 0; }
    };

    static SyncPackage parse(std::span<const uint8_t> package);

    Verdict verdict() const { return verdict_; }
    // The sizes as the header gives them; a size the package is too short to
    // hold reads as 0.
    uint32_t connectionDatabaseSize() const { return connection_.size; }
    uint32_t pagePackageSize() const { return pages_.size; }
    const Part& connectionDatabase() const { return connection_; }
    const Part& pagePackage() const { return pages_; }

    // Whether bytes form a whole Palm database file: the 78-byte header, the
    // record list behind it and every record's start inside the bytes.
    static bool isWholePalmFile(std::span<const uint8_t> bytes);

private:
    Verdict verdict_ = Verdict::CarriesNothing;
    Part connection_;
    Part pages_;
};
