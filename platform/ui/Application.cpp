/*
 * Warms up drawing on a thread beside the UI thread, publishes the application through one
 * process-wide pointer, and runs start-up followed by the message loop. Exit is posted to the main
 * frame as WM_CLOSE, so the command returns before the frame closes.
 */
#include "platform/ui/Application.h"

#include "platform/gdi/DrawingWarmUp.h"
#include "platform/ui/MessageLoop.h"

namespace plat::ui {

namespace {

Application* g_application = nullptr;

}  // namespace

Application::Application(std::u16string name, std::function<void()> startUpBeside)
    : startUp_([startUpBeside = std::move(startUpBeside)] {
          gdi::warmUpDrawing();
          if (startUpBeside)
              startUpBeside();
      }),
      name_(std::move(name)) {
    g_application = this;
}

Application::~Application() {
    // Destroyed here, while current() can still answer, rather than with the other members after
    // the pointer is cleared.
    template_.reset();
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::current() { return g_application; }

int Application::run() {
    if (!initInstance())
        return 0;
    return runMessageLoop();
}

void Application::setDocumentTemplate(std::unique_ptr<DocumentTemplate> documentTemplate) {
    template_ = std::move(documentTemplate);
}

bool Application::openNewDocument() { return template_ && template_->openNewDocument(); }

bool Application::onCommand(UINT command) {
    if (command == ID_APP_EXIT) {
        if (FrameWindow* frame = mainFrame(); frame && frame->window())
            postMessage(frame->window(), WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

}  // namespace plat::ui
