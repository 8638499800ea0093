/*
 * Makes a document and its frame as a pair, and cuts the template's string resource into fields.
 * Opening first drops the earlier pair, so only one exists at a time, and none is left after a
 * failure.
 */
#include "platform/ui/DocumentTemplate.h"

#include "platform/ui/ResourceModule.h"

namespace plat::ui {

DocumentTemplate::DocumentTemplate(HINSTANCE instance, UINT resourceId, UINT menuId, DocumentFactory document,
                                   FrameFactory frame, ViewFactory view)
    : instance_(instance),
      resourceId_(resourceId),
      menuId_(menuId),
      makeDocument_(std::move(document)),
      makeFrame_(std::move(frame)),
      view_(std::move(view)) {}

// Skips `index` line breaks, then takes the text up to the next one. For "A\n\nB", field 1 is
// empty, field 2 is "B" and field 3 is empty because the breaks run out.
std::u16string DocumentTemplate::field(size_t index) const {
    std::u16string text = loadString(instance_, resourceId_);
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            return {};
        start = end + 1;
    }
    size_t end = text.find(u'\n', start);
    return text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

std::u16string DocumentTemplate::frameCaption() const { return field(0); }

bool DocumentTemplate::openNewDocument() {
    close();
    std::unique_ptr<Document> document = makeDocument_ ? makeDocument_() : std::make_unique<Document>();
    std::unique_ptr<FrameWindow> frame = makeFrame_ ? makeFrame_() : nullptr;
    if (!document || !frame)
        return false;
    document_ = std::move(document);
    frame_ = std::move(frame);
    if (!frame_->create(instance_, frameCaption(), menuId_, document_.get())) {
        close();
        return false;
    }
    return true;
}

void DocumentTemplate::close() {
    // The frame goes first, since it was given a plain pointer to the document.
    frame_.reset();
    document_.reset();
}

}  // namespace plat::ui
