#pragma once
// The program object: one per process, made before anything else. It keeps
// the program's name (the caption of its message boxes), its document
// template and thus its main frame, takes the commands that neither the
// active view nor the frame handled, and runs the message loop.
//
// From the moment it is made, a thread beside the UI thread (BesideThread)
// loads the drawing libraries and the system font (gdi::warmUpDrawing), then
// runs the program's own start-up work given to the constructor, so that
// they are ready when the main frame first paints. Where no such thread
// starts, they load on first use.
//
// UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/process/BesideThread.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/DocumentTemplate.h"

namespace plat::ui {

inline constexpr UINT ID_APP_EXIT = 57665;

class Application : public CommandTarget {
public:
    // `startUpBeside` runs on that thread after the drawing libraries have
    // loaded, while the UI thread goes on: it may only make what the UI
    // thread takes through thread-safe getters (such as the fonts the first
    // frame draws with, made once behind function-local statics).
    explicit Application(std::u16string name, std::function<void()> startUpBeside = {});
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application of this process (nullptr before one is made).
    static Application* current();
    const std::u16string& name() const { return name_; }

    // The program's start-up; false ends it before the loop runs.
    virtual bool initInstance() { return true; }
    // initInstance, then the message loop until the main frame closes.
    // The exit code: the loop's, or 0 when start-up ended the program.
    int run();

    void setDocumentTemplate(std::unique_ptr<DocumentTemplate> documentTemplate);
    DocumentTemplate* documentTemplate() const { return template_.get(); }
    // Makes a new document and its frame through the template; false when
    // there is no template or the frame cannot be made.
    bool openNewDocument();
    FrameWindow* mainFrame() const { return template_ ? template_->frame() : nullptr; }

    // Exit (57665) closes the main frame.
    bool onCommand(UINT command) override;

private:
    BesideThread startUp_;
    std::u16string name_;
    std::unique_ptr<DocumentTemplate> template_;
};

}  // namespace plat::ui
