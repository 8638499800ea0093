#pragma once
// One form element record (a child of a kind-11 form) seen through its
// element class: the element object walks the element's items (the element
// itself, the options of a list or the radios of a group) and answers what
// the class table says about the current item.
//
//   kind  element               children from  items
//   128   text field            14              itself
//   129   radio group           4               kind-138 radios from 4
//   130   drop-down list        14              kind-131 options from 14
//   131   image button          16              itself
//   132   check box             12              itself
//   133   submit button         12              itself
//   134   reset button          12              itself
//   135   hidden field          4               itself
//   136   multiple-choice list  12              kind-131 options from 12
//   137   single-choice list    14              kind-131 options from 14
//   139   date field            12              itself
//   140   time field            12              itself
//
// Sub-records: 128 name, 129 value, 130 label (option text, button label);
// an option's and a radio's own sub-records start at 4 and 12. Field 0x0C02
// of kinds 130 and 137 is the index of the option selected by default, of
// kind 128 the maximum length; flag bit 4 of a radio, a check box or an
// option of kind 136 means checked or selected by default.
//
// The record tree has been checked where it entered the engine, so every
// element holds its fixed fields and its texts are NUL-terminated.

#include <cstdint>

#include "platform/gdi/Geometry.h"

namespace qvr {

struct FormControlClass;

enum FormElementKind : uint8_t {
    kFormText = 128,
    kFormRadioGroup = 129,
    kFormDropDown = 130,
    kFormImageButton = 131,
    kFormCheckBox = 132,
    kFormSubmit = 133,
    kFormReset = 134,
    kFormHidden = 135,
    kFormMultipleList = 136,
    kFormSingleList = 137,
    kFormRadio = 138,
    kFormDate = 139,
    kFormTime = 140,
};

// Sub-records of elements, options and radios.
enum FormSubRecordKind : uint8_t {
    kFormName = 128,
    kFormValue = 129,
    kFormLabel = 130,
    kFormOption = 131,
};

// Field 0x0C02: maximum length (kind 128), selected option (130, 137),
// bitmap width (131); 0x0E02: bitmap height (131).
inline constexpr uint16_t kFieldFormNumber = 0x0C02;
inline constexpr uint16_t kFieldFormNumber2 = 0x0E02;
inline constexpr uint8_t kFormFlagOn = 0x10;         // checked / selected / request form
inline constexpr uint8_t kFormFlagPassword = 0x10;   // kind 128
inline constexpr uint8_t kFormFlagMultiLine = 0x20;  // kind 128
inline constexpr uint32_t kFormChildrenOffset = 12;  // a form's children
inline constexpr uint32_t kOptionChildrenOffset = 4;
inline constexpr uint32_t kRadioChildrenOffset = 12;

// Where the sub-records of an element kind start; 0 for a kind that is no
// form element.
uint32_t FormChildrenOffset(uint8_t kind);
// Whether a kind is a form element (128-137, 139, 140).
bool IsFormElementKind(uint8_t kind);
// Kinds whose kept value is one state byte (check box and radio).
bool FormKindHasState(uint8_t kind);
// Kinds whose kept value is a text (text field, date, time).
bool FormKindHasText(uint8_t kind);
// Kinds whose kept value is a list of 32-bit indices (the lists).
bool FormKindHasIndices(uint8_t kind);
// The text data of the first child of `kind` from `offset`, or nullptr.
const char* FormChildText(const uint8_t* record, uint32_t offset, uint8_t kind);

// The element object: its class table, the element record, and the position
// of the walk over its items. Index -1 before the first item.
class FormElement {
public:
    // An element object for a form element record; valid() is false for
    // records of other kinds.
    explicit FormElement(const uint8_t* record);

    bool valid() const { return table != nullptr; }
    uint8_t kind() const;

    // The class slots, in the order of the table.
    int32_t next();  // 0 on the next item, -1 at the end
    void reset();    // back before the first item
    const uint8_t* currentItem() const;
    const char* itemText() const;  // an option's label
    const char* name() const;
    const char* value() const;  // the current item's value text
    bool selectedByDefault() const;
    RECT rectangle() const;  // of the current item, relative to the form
    int32_t currentIndex() const { return index; }
    // Whether the current item takes part in a submission, given the kept or
    // read value of its element (or of its radio), or none.
    bool isOn(const struct FormValue* kept) const;

    const FormControlClass* table = nullptr;
    const uint8_t* record = nullptr;
    const uint8_t* item = nullptr;  // the current item
    const uint8_t* firstItem = nullptr;
    const uint8_t* end = nullptr;  // the end of the element
    const uint8_t* nextItem = nullptr;
    int32_t index = -1;
    uint8_t itemKind = 0;     // 0: the element is its own single item
    uint32_t itemHeader = 0;  // where an item's own sub-records start
};

}  // namespace qvr
