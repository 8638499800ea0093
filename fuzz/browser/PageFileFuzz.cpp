// Page files and Drovix packages are read from any file the user opens. The
// input is a query (its length in the first byte) and the file's bytes. A
// file that passes the check must give a page whose records lie inside it,
// and picking, finding and fitting records together must stay inside the
// file; a package's records must lie inside it too. The query also makes a
// "file" request whose path and query lie inside its URL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/DrovixPackage.h"
#include "browser/FileRequest.h"
#include "browser/PageFile.h"
#include "engine/browser/page/PageRecord.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool inside(const std::vector<size_t>& offsets, const uint8_t* data, size_t size) {
    for (size_t offset : offsets) {
        if (offset + 4 > size || qvr::RecordLength(data + offset) > size - offset) {
            return false;
        }
    }
    return true;
}

void readRecords(const uint8_t* data, const std::vector<size_t>& offsets) {
    for (size_t offset : offsets) {
        const uint8_t* record = data + offset;
        if (const char* url = qvr::RecordUrl(record)) {
            volatile size_t length = std::string_view(url).size();
            (void)length;
        }
        if (qvr::RecordKind(record) == qvr::kKindPage) {
            qvr::FindChild(record, qvr::FixedHeaderSize(record), qvr::kKindBlock);
        }
    }
}

void requestFor(std::string_view query) {
    const std::string url = "file:" + std::string(query);
    qvr::NavRequest* request = nullptr;
    if (qvrweb::FileRequest::make(url.c_str(), 1, &request) != 0) {
        return;
    }
    const qvrweb::FileRequest* file = qvrweb::FileRequest::from(request);
    const std::string_view whole = file->url();
    check(file->path().data() >= whole.data() &&
          file->path().data() + file->path().size() <= whole.data() + whole.size());
    check(file->query().size() <= whole.size());
    request->table->release(request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    if (inputSize < 1) {
        return 0;
    }
    const size_t queryLength = input[0] < inputSize - 1 ? input[0] : inputSize - 1;
    const std::string_view query(reinterpret_cast<const char*>(input + 1), queryLength);
    const uint8_t* data = input + 1 + queryLength;
    const size_t size = inputSize - 1 - queryLength;
    requestFor(query);

    if (qvrweb::PageFile::check(data, size)) {
        const std::vector<size_t> page = qvrweb::PageFile::pick(data, size, query);
        check(!page.empty() && inside(page, data, size));
        if (!query.empty()) {
            if (auto named = qvrweb::PageFile::findPage(data, size, query)) {
                check(*named < size && page.front() == *named);
            }
        }
        if (qvrweb::PageFile::recordsFitTogether(data, page)) {
            readRecords(data, page);
        }
    }

    if (qvrweb::DrovixPackage::headerIsValid(data, size)) {
        const std::vector<size_t> records = qvrweb::DrovixPackage::recordOffsets(data, size);
        check(records.size() <= qvrweb::DrovixPackage::recordCount(data) && inside(records, data, size));
        if (qvrweb::PageFile::recordsFitTogether(data, records)) {
            readRecords(data, records);
        }
    }
    return 0;
}
