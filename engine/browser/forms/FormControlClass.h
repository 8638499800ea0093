#pragma once
// The element classes: one table of twelve operations per form element kind
// (kinds 131 and 133 share one). An element object (FormElement) holds its
// table and calls through it.
//
//   kind      name from       selected by default   read control           on
//   137, 130  element, 14     index = 0x0C02        (top,) selection       kept selection, else default
//   136       element, 12     option flag bit 4     top, all selected      kept selection, else default
//   129       group, 4        radio flag bit 4      state; -2 = default    kept state, else default
//   131, 133  element         no                    none (-3)              always
//   135       element         no                    none (-3)              always; rectangle (0,0,-1,-1)
//   132       element         flag bit 4            state                  kept state, else default
//   128       element         no                    the text               always
//   139, 140  element         no                    "%04i-%02i-%02i" /     always
//                                                   "%02i:%02i"
//   134       element         no                    none (-3)              never

#include <cstdint>

#include "platform/gdi/Geometry.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

class FormElement;
struct FormValue;

struct FormControlClass {
    int32_t (*next)(FormElement& element);                      // 0: 0, or -1 at the end
    void (*reset)(FormElement& element);                        // 1
    const uint8_t* (*currentItem)(const FormElement& element);  // 2
    const char* (*itemText)(const FormElement& element);        // 3
    const char* (*name)(const FormElement& element);            // 4
    const char* (*value)(const FormElement& element);           // 5
    bool (*selectedByDefault)(const FormElement& element);      // 6
    RECT (*rectangle)(const FormElement& element);              // 7
    int32_t (*currentIndex)(const FormElement& element);        // 8
    // 9: reads the live control of the current item into a value entry:
    // FormReadResult.
    int32_t (*readControl)(const FormElement& element, HWND control, FormValue* out);
    void (*freeValue)(FormValue* value);                              // 10
    bool (*isOn)(const FormElement& element, const FormValue* kept);  // 11
};

// The table of an element kind; nullptr for kinds that are no form element
// (the radio, kind 138, is an item of its group's class).
const FormControlClass* FormControlClassOf(uint8_t kind);

}  // namespace qvr
