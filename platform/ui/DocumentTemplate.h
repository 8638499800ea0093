#pragma once
// How a program makes its document, its frame and its first view: the
// single-document template. Its string resource holds fields separated by
// "\n"; the first is the frame's caption ("Velmora\n\nVelmora\n...").
//
// UI thread only. The template owns the document and the frame it made.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Document.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/View.h"

namespace plat::ui {

class DocumentTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;

    // `resourceId` names the template's string and the frame's menu (0: no menu bar).
    DocumentTemplate(HINSTANCE instance, UINT resourceId, UINT menuId, DocumentFactory document, FrameFactory frame,
                     ViewFactory view);

    // The frame caption: the template string up to its first "\n".
    std::u16string frameCaption() const;
    // Field `index` of the template string (empty when absent).
    std::u16string field(size_t index) const;
    UINT resourceId() const { return resourceId_; }

    // A new document with its frame; the frame is made with the menu and
    // its views (FrameWindow::onCreateClient), not yet shown. False when the
    // frame cannot be made (then nothing is kept).
    bool openNewDocument();
    Document* document() const { return document_.get(); }
    FrameWindow* frame() const { return frame_.get(); }
    const ViewFactory& viewFactory() const { return view_; }
    // Drops the frame and the document (the frame's window is destroyed).
    void close();

private:
    HINSTANCE instance_;
    UINT resourceId_;
    UINT menuId_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory view_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<FrameWindow> frame_;
};

}  // namespace plat::ui
