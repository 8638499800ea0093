#pragma once
// The items of a form: every form element, and every radio of a radio group
// in place of the group itself.

#include <cstdint>

#include "engine/browser/forms/FormElement.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

// Calls `visit(element, item)` for every item of the form record `form` that
// can have a value or a control, in record order: `item` is the element
// itself, or a radio of the group `element`. The form's record tree has been
// checked where it entered the engine.
template <typename Visit>
void ForEachFormItem(const uint8_t* form, Visit&& visit) {
    const uint8_t* end = NextRecord(form);
    for (const uint8_t* element = RecordData(form, kFormChildrenOffset); element < end; element = NextRecord(element)) {
        const uint8_t kind = RecordKind(element);
        if (kind == kFormRadioGroup) {
            const uint8_t* groupEnd = NextRecord(element);
            for (const uint8_t* radio = RecordData(element, FormChildrenOffset(kind)); radio < groupEnd;
                 radio = NextRecord(radio)) {
                if (RecordKind(radio) == kFormRadio) {
                    visit(element, radio);
                }
            }
        } else if (IsFormElementKind(kind)) {
            visit(element, element);
        }
    }
}

}  // namespace qvr
