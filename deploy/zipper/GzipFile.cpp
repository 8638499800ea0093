/*
 * Moves files between plain and gzip form in blocks, with zlib on the compressed side and
 * plat::File on the plain side. Both directions delete their source last, after the result has
 * been closed without error, so a failure leaves the source in place. Expected refusals in
 * unpacking come back as return codes, while stream and write errors are thrown as GzipFailure.
 * Callers that unpack with a limit must call sync_uncompressed once at the end, because that path
 * skips the flush.
 */
#include "deploy/zipper/GzipFile.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/text/WideText.h"

namespace {

constexpr size_t kBlockSize = 16 * 1024;
constexpr const char* kProgram = "zipper";

std::string line(const std::string& text) { return std::string(kProgram) + ": " + text + "\n"; }

// A system failure: who failed and the error number.
std::string systemErrorLine(const char* who) {
    return std::string(who) + ": Error #" + std::to_string(plat::lastError()) + "\n";
}

// zlib opens files by host path, whereas plat::File takes device paths, so names meant for gzopen
// are translated here.
std::optional<std::string> hostPath(std::string_view name) {
    auto host = plat::hostPathFor(plat::ansiToWide(name));
    if (!host)
        return std::nullopt;
    return host->string();
}

// Closes the stream on each early return or throw. The normal path closes it by hand to see the
// result, and then sets file to null so that it is not closed twice.
struct GzCloser {
    gzFile file;
    ~GzCloser() {
        if (file)
            gzclose(file);
    }
};

}  // namespace

void file_compress(std::string_view name, const char* mode) {
    std::u16string input = plat::ansiToWide(name);
    std::string outName = std::string(name) + ".gz";
    auto outHost = hostPath(outName);
    plat::File in = plat::File::open(input, plat::kFileRead, plat::kShareRead, plat::FileDisposition::OpenExisting);
    if (!in.isOpen())
        throw GzipFailure(systemErrorLine(kProgram));
    gzFile out = outHost ? gzopen(outHost->c_str(), mode) : nullptr;
    if (!out)
        throw GzipFailure(std::string(kProgram) + ": can't gzopen " + outName + "\n");
    std::vector<uint8_t> buffer(kBlockSize);
    for (;;) {
        int64_t count = in.read(buffer.data(), buffer.size());
        if (count < 0) {
            gzclose(out);
            throw GzipFailure(systemErrorLine("fread"));
        }
        if (count == 0)
            break;
        if (gzwrite(out, buffer.data(), static_cast<unsigned>(count)) != count) {
            int error = Z_OK;
            // The message is copied into a string first, because zlib's text belongs to the stream
            // and is gone after gzclose.
            std::string text = gzerror(out, &error);
            gzclose(out);
            throw GzipFailure(line(text));
        }
    }
    in.close();
    // zlib holds back compressed data until the close, so a full disk may show up only here. The
    // input is deleted only after this check.
    if (gzclose(out) != Z_OK)
        throw GzipFailure(line("failed gzclose"));
    plat::deleteFile(input);
}

namespace {

// file_uncompress, the output synced to the disk when `sync`.
int uncompress(std::string_view name, uint64_t limit, bool sync) {
    std::string compressed;
    std::string plain;
    if (name.size() > 3 && name.substr(name.size() - 3) == ".gz") {
        compressed = std::string(name);
        plain = std::string(name.substr(0, name.size() - 3));
    } else {
        compressed = std::string(name) + ".gz";
        plain = std::string(name);
    }
    std::u16string compressedPath = plat::ansiToWide(compressed);
    if (!plat::fileExists(compressedPath))
        return 1;
    auto inHost = hostPath(compressed);
    GzCloser in{inHost ? gzopen(inHost->c_str(), "rb") : nullptr};
    if (!in.file)
        return 1;
    std::error_code sizeError;
    // For an empty file gzread would report a normal end at once and an empty output would result,
    // so this case is caught before the output is created.
    if (std::filesystem::file_size(*inHost, sizeError) == 0 || sizeError)
        throw GzipFailure(line("unexpected end of file"));
    plat::File out = plat::File::open(plat::ansiToWide(plain), plat::kFileWrite, plat::kShareDelete,
                                      plat::FileDisposition::CreateAlways);
    if (!out.isOpen())
        return 2;

    // A stream that fails part way leaves no partial output behind.
    std::u16string plainPath = plat::ansiToWide(plain);
    // Declared after out, so it runs before out is destroyed and can close the file ahead of
    // deleting it. It covers each return and throw until done is set.
    struct PartialOutput {
        plat::File& file;
        const std::u16string& path;
        bool done = false;
        ~PartialOutput() {
            if (!done) {
                file.close();
                plat::deleteFile(path);
            }
        }
    } partial{out, plainPath};

    std::vector<uint8_t> buffer(kBlockSize);
    uint64_t written = 0;
    for (;;) {
        int count = gzread(in.file, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count < 0) {
            int error = Z_OK;
            throw GzipFailure(line(gzerror(in.file, &error)));
        }
        if (count == 0)
            break;
        // Plain bytes are not a package: zlib would pass them through unchanged.
        if (gzdirect(in.file))
            throw GzipFailure(line("not in gzip format"));
        // Counted before writing, so output never exceeds the limit. With a limit of 20000, the
        // first 16384 bytes are written; a second full block makes 32768, and 3 is returned while
        // partial removes the file.
        written += static_cast<uint64_t>(count);
        if (written > limit)
            return 3;
        if (out.write(buffer.data(), static_cast<size_t>(count)) != count)
            throw GzipFailure(line("failed fwrite"));
    }
    // A stream cut off in the middle can still deliver its bytes and then a count of 0. Only
    // gzclose reveals it, with Z_BUF_ERROR, so its result decides whether the output is kept.
    int closed = gzclose(in.file);
    in.file = nullptr;
    if (closed != Z_OK)
        throw GzipFailure(line(closed == Z_BUF_ERROR ? "unexpected end of file" : "failed gzclose"));
    // The flush comes before the compressed file is deleted, so the data is on disk before its
    // other copy goes.
    if (sync && !out.flush())
        throw GzipFailure(line("failed fclose"));
    out.close();
    partial.done = true;
    plat::deleteFile(compressedPath);
    return 0;
}

}  // namespace

// No count can exceed this limit, so this overload does not return 3.
int file_uncompress(std::string_view name) { return uncompress(name, UINT64_MAX, true); }

int file_uncompress(std::string_view name, uint64_t limit) { return uncompress(name, limit, false); }

void sync_uncompressed(std::u16string_view folder) {
    if (!plat::syncStorage(folder))
        throw GzipFailure(line("failed fclose"));
}

std::optional<uint64_t> gzipAnnouncedSize(std::u16string_view devicePath) {
    // A gzip member ends with CRC-32 and ISIZE, each 4 bytes, little-endian.
    constexpr int64_t kTrailerSize = 8;
    constexpr int64_t kSmallestGzip = 18;
    plat::File file =
        plat::File::open(devicePath, plat::kFileRead, plat::kShareRead, plat::FileDisposition::OpenExisting);
    if (!file.isOpen())
        return std::nullopt;
    const int64_t size = file.size();
    uint8_t trailer[kTrailerSize];
    // 18 bytes are the 10-byte fixed header and the 8-byte trailer of the gzip format; the test
    // also keeps the seek position from going negative.
    if (size < kSmallestGzip || file.seek(size - kTrailerSize, plat::File::Origin::Begin) < 0 ||
        file.read(trailer, sizeof trailer) != kTrailerSize)
        return std::nullopt;
    // Skips the four CRC bytes. As the field holds 32 bits, 5 GiB of data would be announced as 1
    // GiB.
    return uint64_t{plat::bytes::readLE32(trailer + 4)};
}
