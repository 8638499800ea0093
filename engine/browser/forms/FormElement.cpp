/*
 * Binds a form element record to the class table of its kind and answers which kinds have which
 * layout and which sort of kept value. The constructor looks up the table, finds the first item
 * and resets the walk; the slot methods then forward to the table, which reads and moves the
 * position held in the element object. They use the table without a check, so valid() has to be
 * true before any of them is called.
 */
#include "engine/browser/forms/FormElement.h"

#include "engine/browser/forms/FormControlClass.h"
#include "engine/browser/forms/FormValue.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

// An option has the same number as an image button, 131, so passing an option's kind gives 16;
// options start at kOptionChildrenOffset instead.
uint32_t FormChildrenOffset(uint8_t kind) {
    switch (kind) {
    case kFormText:
    case kFormDropDown:
    case kFormSingleList: return 14;
    case kFormImageButton: return 16;
    case kFormCheckBox:
    case kFormSubmit:
    case kFormReset:
    case kFormMultipleList:
    case kFormRadio:
    case kFormDate:
    case kFormTime: return 12;
    case kFormRadioGroup:
    case kFormHidden: return 4;
    default: return 0;
    }
}

// A radio has a nonzero offset (12) but is an item inside its group, so it is excluded by name.
bool IsFormElementKind(uint8_t kind) { return kind != kFormRadio && FormChildrenOffset(kind) != 0; }

bool FormKindHasState(uint8_t kind) { return kind == kFormCheckBox || kind == kFormRadio; }

bool FormKindHasText(uint8_t kind) { return kind == kFormText || kind == kFormDate || kind == kFormTime; }

bool FormKindHasIndices(uint8_t kind) {
    return kind == kFormDropDown || kind == kFormMultipleList || kind == kFormSingleList;
}

const char* FormChildText(const uint8_t* record, uint32_t offset, uint8_t kind) {
    const uint8_t* child = FindChild(record, offset, kind);
    // A child without data has not even a terminating NUL to point at, so it gives nullptr just
    // like a missing child.
    if (!child || RecordDataLength(child, 4) == 0) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(RecordData(child, 4));
}

FormElement::FormElement(const uint8_t* elementRecord) {
    const uint8_t elementKind = RecordKind(elementRecord);
    table = FormControlClassOf(elementKind);
    // With no table the fields keep their defaults, so record stays null and kind() gives 0.
    if (!table) {
        return;
    }
    record = elementRecord;
    end = NextRecord(elementRecord);
    const uint32_t from = FormChildrenOffset(elementKind);
    switch (elementKind) {
    case kFormRadioGroup:
        itemKind = kFormRadio;
        itemHeader = kRadioChildrenOffset;
        break;
    case kFormDropDown:
    case kFormMultipleList:
    case kFormSingleList:
        itemKind = kFormOption;
        itemHeader = kOptionChildrenOffset;
        break;
    default:
        itemKind = 0;
        itemHeader = from;
        break;
    }
    firstItem = itemKind ? FindChild(elementRecord, from, itemKind) : elementRecord;
    // Comes last because the table's reset slot is handed this object and may rely on the fields
    // set above.
    reset();
}

uint8_t FormElement::kind() const { return record ? RecordKind(record) : 0; }

int32_t FormElement::next() { return table->next(*this); }
void FormElement::reset() { table->reset(*this); }
const uint8_t* FormElement::currentItem() const { return table->currentItem(*this); }
const char* FormElement::itemText() const { return table->itemText(*this); }
const char* FormElement::name() const { return table->name(*this); }
const char* FormElement::value() const { return table->value(*this); }
bool FormElement::selectedByDefault() const { return table->selectedByDefault(*this); }
RECT FormElement::rectangle() const { return table->rectangle(*this); }
bool FormElement::isOn(const FormValue* kept) const { return table->isOn(*this, kept); }

}  // namespace qvr
