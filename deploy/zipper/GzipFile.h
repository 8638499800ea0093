#pragma once
// Whole-file gzip compression of device files through zlib, in 16 KB blocks.
// Names are 8-bit device paths. A failure of the gzip machinery itself throws
// GzipFailure carrying the line the program prints before it ends with exit
// code 1.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class GzipFailure : public std::runtime_error {
public:
    explicit GzipFailure(const std::string& line) : std::runtime_error(line) {}
};

// Compresses `name` to name + ".gz" (gzip open mode `mode`, e.g. "wb") and
// deletes `name`.
void file_compress(std::string_view name, const char* mode);

// A name ending in ".gz" is decompressed to the name without it, any other
// name from name + ".gz" to name; the compressed file is deleted afterwards.
// Returns 1 when the compressed file cannot be opened, 2 when the output cannot
// be created, 0 when done. Input that is not a complete gzip stream (an empty
// file included) throws GzipFailure and leaves the compressed file in place.
int file_uncompress(std::string_view name);
// The same, refusing to write more than `limit` bytes: returns 3 (and keeps
// no output) when the decompressed file would be larger. The output is not
// synced to the disk: a caller that unpacks many files syncs them all at
// once when it is done (sync_uncompressed).
int file_uncompress(std::string_view name, uint64_t limit);
// Makes everything unpacked so far last, with the entries of the device
// folder `folder` where it was put: one sync of the storage instead of one
// per file. A failure throws GzipFailure.
void sync_uncompressed(std::u16string_view folder);

// The plain size a gzip file announces in its trailer (the length of its
// data modulo 2^32); nullopt when the file cannot be read or is too short to
// be gzip. Decompression is bounded by it: data that inflates beyond what
// its file announces is damaged or hostile.
std::optional<uint64_t> gzipAnnouncedSize(std::u16string_view devicePath);
