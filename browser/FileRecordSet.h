#pragma once
// The record set of a page taken from a file: its own copy of the whole file,
// the records of the page as pointers into that copy, the view of the file it
// was copied from (mapped as long as the set lives), and one reference on the
// fetcher that made it. Takes no lock.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/browser/GrowableArray.h"
#include "engine/browser/ReferenceCount.h"
#include "engine/browser/page/RecordSet.h"
#include "engine/browser/requests/Fetcher.h"
#include "platform/fs/File.h"

namespace qvrweb {

class FileRecordSet final : public qvr::RecordSet {
public:
    // A set over `copy` (memAlloc'd, taken over: freed with the set, also when
    // no set can be made) holding one reference for the caller; nullptr
    // without memory.
    static FileRecordSet* Create(qvr::Fetcher* fetcher, std::shared_ptr<const plat::MappedFile> view, uint8_t* copy);

    uint32_t AddRef() override;
    // The last release drops the fetcher, frees the copy and unmaps the view.
    uint32_t Release() override;
    int32_t GetCount() override;
    uint8_t* GetRecord(int32_t index) override;

    // Appends the record at `offset` in the copy; false without memory.
    bool Append(size_t offset);

private:
    friend class qvr::ReferenceCount;
    FileRecordSet(qvr::Fetcher* fetcher, std::shared_ptr<const plat::MappedFile> view, uint8_t* copy);
    ~FileRecordSet();

    qvr::GrowableArray records_;  // uint8_t* into copy_
    qvr::ReferenceCount references_;
    qvr::Fetcher* fetcher_;
    std::shared_ptr<const plat::MappedFile> view_;
    uint8_t* copy_;
};

}  // namespace qvrweb
