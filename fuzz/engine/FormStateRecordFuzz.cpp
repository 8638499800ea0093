// Restores form values from a form-state record as it comes back from
// storage, against a fixed form with an element of every value kind, and
// writes the restored values out again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/FormStateRecord.h"
#include "engine/browser/forms/FormValue.h"
#include "platform/bytes/ByteOrder.h"

namespace {

void appendBig(std::vector<uint8_t>& out, uint32_t value, int size) {
    plat::bytes::appendBE(out, value, static_cast<size_t>(size));
}

// A record: kind, flags, length, fixed bytes, children.
std::vector<uint8_t> record(uint8_t kind, uint8_t flags, const std::vector<uint8_t>& fixed,
                            const std::vector<std::vector<uint8_t>>& children) {
    std::vector<uint8_t> body = fixed;
    for (const auto& child : children)
        body.insert(body.end(), child.begin(), child.end());
    std::vector<uint8_t> out{kind, flags};
    appendBig(out, static_cast<uint32_t>(body.size() + 4), 2);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> text(uint8_t kind, const char* value) {
    std::vector<uint8_t> data(value, value + std::char_traits<char>::length(value) + 1);
    return record(kind, 0, data, {});
}

std::vector<uint8_t> rect(int extra) { return std::vector<uint8_t>(static_cast<size_t>(8 + extra), 0); }

std::vector<uint8_t> makeForm() {
    const auto option = record(131, 0, {}, {text(129, "v"), text(130, "l")});
    const auto radio = record(138, 0x10, rect(0), {text(129, "r")});
    return record(
        11, 0, rect(0),
        {text(2, "http://x/"), record(128, 0, rect(2), {text(128, "t")}), record(132, 0, rect(0), {text(128, "c")}),
         record(129, 0, {}, {text(128, "g"), radio, radio}), record(130, 0, rect(2), {text(128, "d"), option, option}),
         record(136, 0, rect(0), {text(128, "m"), option}), record(137, 0, rect(2), {text(128, "s"), option}),
         record(139, 0, rect(0), {text(128, "day")}), record(140, 0, rect(0), {text(128, "at")})});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> form = makeForm();
    if (size < 4) {
        return 0;
    }
    // The first four bytes choose the form key; the rest is the record, in a
    // block of exactly its size so that any read past it is caught.
    const uint32_t key = plat::bytes::readLE32(data);
    std::vector<uint8_t> bytes(data + 4, data + size);
    qvr::FormStateRecordWriter writer;
    writer.beginForm(key);
    qvr::FormStateRecordReadForm(bytes.data(), bytes.size(), key, form.data(), [&](const qvr::FormStateItem& item) {
        qvr::FormValue value;
        if (item.block) {
            qvr::FormValueSetBlock(&value, item.element, item.block, item.length);
        } else {
            qvr::FormValueSetState(&value, item.element, item.state != 0);
        }
        qvr::FormValueText(&value);
        qvr::FormValueSelects(&value, 1);
        writer.addItem(form.data(), value);
        qvr::FormValueFree(&value);
    });
    writer.endForm();
    qvr::FormStateRecordForEachEntry(bytes.data(), bytes.size(), [&](uint32_t, const uint8_t* entry, size_t length) {
        writer.addEntry(entry, length);
    });
    uint32_t length = 0;
    qvr::memFree(writer.finish(0, &length));
    return 0;
}
