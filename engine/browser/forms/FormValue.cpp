/*
 * Creates, frees and reads the kept values of form elements. The text and index setters build a
 * byte vector and pass it to FormValueSetBlock, which makes the owned copy. Every setter frees
 * what the value held before, so it must be given an initialized FormValue.
 */
#include "engine/browser/forms/FormValue.h"

#include <cstring>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/FormElement.h"

namespace qvr {

namespace {

constexpr uint32_t kNumberSize = 4;

int32_t readNumber(const uint8_t* bytes) {
    int32_t number = 0;
    std::memcpy(&number, bytes, kNumberSize);
    return number;
}

}  // namespace

bool FormValueSetBlock(FormValue* value, const uint8_t* element, const uint8_t* block, uint32_t length) {
    // At least one byte is requested so that an empty block still has memory of its own and
    // differs from a value without block.
    auto* copy = static_cast<uint8_t*>(memAlloc(length ? length : 1));
    if (!copy) {
        return false;
    }
    if (length) {
        std::memcpy(copy, block, length);
    }
    // Freed only after the copy is made: a failed allocation leaves the old value whole, and the
    // source may be the value's own block.
    FormValueFree(value);
    value->element = element;
    value->block = copy;
    value->length = length;
    return true;
}

bool FormValueSetText(FormValue* value, const uint8_t* element, std::string_view text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return FormValueSetBlock(value, element, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool FormValueSetIndices(FormValue* value, const uint8_t* element, const std::vector<int32_t>& numbers) {
    // Numbers are stored in the machine's byte order, and readNumber copies them out the same way,
    // which also works for unaligned blocks.
    std::vector<uint8_t> bytes(numbers.size() * kNumberSize);
    if (!numbers.empty()) {
        std::memcpy(bytes.data(), numbers.data(), bytes.size());
    }
    return FormValueSetBlock(value, element, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void FormValueSetState(FormValue* value, const uint8_t* element, bool on) {
    FormValueFree(value);
    value->element = element;
    value->state = on ? 1 : 0;
    value->length = 1;
}

void FormValueFree(FormValue* value) {
    memFree(value->block);
    *value = FormValue{};
}

const char* FormValueText(const FormValue* value) {
    // The last byte must be the NUL, so that reading the result as a C string stays inside the
    // block.
    if (!value || !value->block || value->length == 0 || value->block[value->length - 1] != 0) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(value->block);
}

uint32_t FormValueNumberCount(const FormValue* value) {
    return value && value->block ? value->length / kNumberSize : 0;
}

int32_t FormValueNumber(const FormValue* value, uint32_t position) {
    if (position >= FormValueNumberCount(value)) {
        return -1;
    }
    return readNumber(value->block + static_cast<size_t>(position) * kNumberSize);
}

bool FormValueSelects(const FormValue* value, int32_t index) {
    if (index < 0) {
        return false;
    }
    const uint32_t count = FormValueNumberCount(value);
    // Position 0 is the top visible index or -1, not a selection. In {5, 2, 7, -1} the indices 2
    // and 7 are selected and 5 is not.
    for (uint32_t position = 1; position < count; ++position) {
        const int32_t number = FormValueNumber(value, position);
        if (number == -1) {
            break;
        }
        if (number == index) {
            return true;
        }
    }
    return false;
}

bool FormBlockFitsKind(uint8_t kind, const uint8_t* block, uint32_t length) {
    if (!block) {
        return false;
    }
    if (FormKindHasText(kind)) {
        return length >= 1 && block[length - 1] == 0;
    }
    if (FormKindHasIndices(kind)) {
        // The smallest list is 8 bytes; 4 bytes are too few and 10 are no whole count of numbers.
        // The order of the tests keeps the last read inside the block.
        return length >= 2 * kNumberSize && length % kNumberSize == 0 && readNumber(block + length - kNumberSize) == -1;
    }
    return false;
}

}  // namespace qvr
