/*
 * Supplies the table of operations for each form element kind and picks it by the kind byte. The
 * tables are constant and hold no state: the cursor (item, nextItem, index) lives in the
 * FormElement passed in, so many elements can share one table. The kinds share the walking and
 * text functions and differ in how a default is found, how the live control is read and when an
 * item counts as on. reset puts the cursor before the first item, so next must succeed before the
 * current item can be asked for anything.
 */
#include "engine/browser/forms/FormControlClass.h"

#include "engine/browser/forms/FormControlWindows.h"
#include "engine/browser/forms/FormElement.h"
#include "engine/browser/forms/FormValue.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {

// The next record of the item kind from `from` up to the element's end.
const uint8_t* findItem(const FormElement& element, const uint8_t* from) {
    // Stops at the element's end, since the records after it belong to something else.
    for (const uint8_t* child = from; child && child < element.end; child = NextRecord(child)) {
        if (RecordKind(child) == element.itemKind) {
            return child;
        }
    }
    return nullptr;
}

// With item kind 0 the element is its own single item: the first call gives the record and index
// 0, the second gives -1. Otherwise the item was already looked up by the previous call or by
// reset. At the end item becomes null, but index stays at the last item.
int32_t next(FormElement& element) {
    if (element.itemKind == 0) {
        element.item = element.index < 0 ? element.record : nullptr;
    } else {
        element.item = element.nextItem;
    }
    if (!element.item) {
        element.nextItem = nullptr;
        return -1;
    }
    ++element.index;
    // Records of other kinds are skipped, so index counts items and not child records.
    element.nextItem = element.itemKind ? findItem(element, NextRecord(element.item)) : nullptr;
    return 0;
}

void reset(FormElement& element) {
    element.item = nullptr;
    element.index = -1;
    element.nextItem = element.firstItem;
}

const uint8_t* currentItem(const FormElement& element) { return element.item; }

const char* itemText(const FormElement& element) {
    return element.item ? FormChildText(element.item, element.itemHeader, kFormLabel) : nullptr;
}

const char* name(const FormElement& element) {
    return FormChildText(element.record, FormChildrenOffset(element.kind()), kFormName);
}

const char* value(const FormElement& element) {
    return element.item ? FormChildText(element.item, element.itemHeader, kFormValue) : nullptr;
}

bool notSelected(const FormElement&) { return false; }

// The sign is tested before the cast, as -1 would turn into 0xFFFFFFFF and could match a stored
// number.
bool indexIsDefault(const FormElement& element) {
    return element.index >= 0 && static_cast<uint32_t>(element.index) == GetField(element.record, kFieldFormNumber);
}

bool itemFlagOn(const FormElement& element) {
    return element.item && (GetField(element.item, kFieldFlagByte) & kFormFlagOn) != 0;
}

// Radios have a rectangle each; options of a list are drawn inside the element's own.
RECT itemRectangle(const FormElement& element) {
    return RecordRect(element.itemKind == kFormRadio && element.item ? element.item : element.record);
}

// Edges are inclusive, so right = -1 means width 0, while all zeros would be one pixel.
RECT hiddenRectangle(const FormElement&) { return RECT{0, 0, -1, -1}; }

int32_t currentIndex(const FormElement& element) { return element.index; }

bool alwaysOn(const FormElement&, const FormValue*) { return true; }
bool neverOn(const FormElement&, const FormValue*) { return false; }

// Number 0 of the block is the scroll position and number 1 the selection. A kept selection of -1
// leaves everything off and does not bring the default back.
bool keptSelectionOrDefault(const FormElement& element, const FormValue* kept) {
    if (kept && kept->block) {
        return element.index >= 0 && FormValueNumber(kept, 1) == element.index;
    }
    return indexIsDefault(element);
}

bool keptSelectionsOrDefault(const FormElement& element, const FormValue* kept) {
    if (kept && kept->block) {
        return FormValueSelects(kept, element.index);
    }
    return itemFlagOn(element);
}

// A state is kept as length 1 without a block; a value of another shape is ignored here.
bool keptStateOrDefault(const FormElement& element, const FormValue* kept) {
    if (kept && kept->length == 1 && !kept->block) {
        return kept->state != 0;
    }
    return itemFlagOn(element);
}

// The initializer is positional, so its order must follow the members of FormControlClass.
constexpr FormControlClass makeClass(bool (*selectedByDefault)(const FormElement&),
                                     int32_t (*readControl)(const FormElement&, HWND, FormValue*),
                                     bool (*isOn)(const FormElement&, const FormValue*),
                                     RECT (*rectangle)(const FormElement&) = itemRectangle) {
    return FormControlClass{next,      reset,        currentItem, itemText,      name, value, selectedByDefault,
                            rectangle, currentIndex, readControl, FormValueFree, isOn};
}

constexpr FormControlClass kSingleListClass = makeClass(indexIsDefault, FormReadSingleList, keptSelectionOrDefault);
constexpr FormControlClass kDropDownClass = makeClass(indexIsDefault, FormReadDropDown, keptSelectionOrDefault);
constexpr FormControlClass kMultipleListClass = makeClass(itemFlagOn, FormReadMultipleList, keptSelectionsOrDefault);
constexpr FormControlClass kRadioGroupClass = makeClass(itemFlagOn, FormReadRadio, keptStateOrDefault);
constexpr FormControlClass kButtonClass = makeClass(notSelected, FormReadNothing, alwaysOn);
constexpr FormControlClass kResetClass = makeClass(notSelected, FormReadNothing, neverOn);
constexpr FormControlClass kHiddenClass = makeClass(notSelected, FormReadNothing, alwaysOn, hiddenRectangle);
constexpr FormControlClass kCheckBoxClass = makeClass(itemFlagOn, FormReadCheckBox, keptStateOrDefault);
constexpr FormControlClass kTextClass = makeClass(notSelected, FormReadText, alwaysOn);
constexpr FormControlClass kDateClass = makeClass(notSelected, FormReadDate, alwaysOn);
constexpr FormControlClass kTimeClass = makeClass(notSelected, FormReadTime, alwaysOn);

}  // namespace

const FormControlClass* FormControlClassOf(uint8_t kind) {
    switch (kind) {
    case kFormText: return &kTextClass;
    case kFormRadioGroup: return &kRadioGroupClass;
    case kFormDropDown: return &kDropDownClass;
    case kFormImageButton:
    case kFormSubmit: return &kButtonClass;
    case kFormCheckBox: return &kCheckBoxClass;
    case kFormReset: return &kResetClass;
    case kFormHidden: return &kHiddenClass;
    case kFormMultipleList: return &kMultipleListClass;
    case kFormSingleList: return &kSingleListClass;
    case kFormDate: return &kDateClass;
    case kFormTime: return &kTimeClass;
    default: return nullptr;
    }
}

}  // namespace qvr
