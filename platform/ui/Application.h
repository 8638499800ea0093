#pragma once
// The program object: one per process, made before anything else. It keeps
// the program's name (the caption of its message boxes), its document
// template and thus its main frame, takes the commands that neither the
// active view nor the frame handled, and runs the message loop.
//
// From the moment it is made, a thread beside the UI thread (BesideThread)
// loads the drawing libraries and the system font (gdi::warmUpDrawing), so
// that they are ready when the main frame first paints. Where no such thread
// starts, they load on first use.
//
// UI thread only.

#include <memory>
#include <string>

#include "platform/process/BesideThread.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/DocumentTemplate.h"

namespace plat::ui {

inline constexpr UINT ID_APP_EXIT = 57665;

class Application : public CommandTarget {
public:
    explicit Application(std::u16string name);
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
