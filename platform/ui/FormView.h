#pragma once
// A view whose face is a dialog template: the template's controls are made
// as children of the view, control notifications come to onControl, and
// doDataExchange moves values between the controls and the view's fields
// (updateData). The template is taken from a resource module by id, or
// given whole.
//
// UI thread only.

#include <optional>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/View.h"

namespace plat::ui {

class FormView : public View {
public:
    // The template `templateId` of `instance` (the current module for nullptr).
    FormView(HINSTANCE instance, int templateId) : instance_(instance), templateId_(templateId) {}
    explicit FormView(DialogTemplate form) : form_(std::move(form)) {}

    // Makes the form; false when the template is missing or a control cannot be made.
    bool create(FrameWindow& frame, Document* document, const RECT& place) override;
    int templateId() const { return templateId_ ? templateId_ : (form_ ? form_->id : 0); }

    HWND control(int id) const { return getDlgItem(window(), id); }
    // Reads the controls into the fields (save) or shows the fields (!save).
    void updateData(bool save);
    // Scrolls the form's contents (controls included) to a position.
    void scrollTo(POINT position);
    POINT scrollPosition() const { return scroll_; }

protected:
    // A notification of control `id` (WM_COMMAND with a control); true when handled.
    virtual bool onControl(int id, WORD code) {
        (void)id;
        (void)code;
        return false;
    }
    // The device's settings changed (WM_SETTINGCHANGE with its flag).
    virtual void onSettingChange(WPARAM flag) { (void)flag; }
    virtual void doDataExchange(DataExchange& exchange) { (void)exchange; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static BOOL dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_ = nullptr;
    int templateId_ = 0;
    std::optional<DialogTemplate> form_;
    POINT scroll_{0, 0};
};

}  // namespace plat::ui
