// The system programs that the suite starts, as small stand-ins that do only
// what the suite can observe. One binary per program, told apart by its name:
//
//   tmail, pmail   the mail client: window "Inbox" of class "Inbox.MainWnd"
//                  (its caption in the device's language: "Posteingang",
//                  "Postainarrivo", "Entrada", "Boîte de réception") with
//                  its command bar; command 32592 opens the five-page
//                  e-mail setup wizard ("Dialog" windows; 32902 next page,
//                  32903 finish), whose labels follow the device's language.
//                  A finished wizard adds the account to "pmailFolders" and
//                  writes what it was given to
//                  <root>/system/standins/<name>.wizard (name=value lines);
//                  WM_QUIT ends it
//   iexplore       the web browser: window "Internet Explorer"
//   TavoPhone      the phone dialer: window "Tavo Phone"
//   irsquirt       the infrared sender: copies the file named by its argument
//                  into <root>/system/infrared/outbox/ and ends (exit 1 when
//                  the file cannot be read)
//
// Like the device's programs each runs once: started again while its window
// exists, it brings that window to the front and ends.
// The windowed ones write their arguments, one per line, to
// <root>/system/standins/<name>.args and run until WM_QUIT, until the OK of
// the navigation bar closes their window, or until their device root is
// removed (a run that never closed them leaves nothing behind); they take
// --ui-script FILE like the suite's programs.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/mail/StoreDirectory.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/CommandLineUsage.h"
#include "platform/process/Process.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace {

struct Program {
    const char* name;
    const char16_t* windowClass;
    const char16_t* title;
    const char* role;  // what it stands in for, for its usage
};

const Program kPrograms[] = {
    {"tmail", u"Inbox.MainWnd", u"Inbox", "the mail client"},
    {"pmail", u"Inbox.MainWnd", u"Inbox", "the mail client"},
    {"iexplore", u"IExplore", u"Internet Explorer", "the web browser"},
    {"tavophone", u"TavoPhone", u"Tavo Phone", "the phone dialer"},
};

bool isMailClient(const Program& program) { return std::u16string_view(program.windowClass) == u"Inbox.MainWnd"; }

std::string windowedUsage(const std::string& name, const Program& program) {
    return "usage: " + name + " [ARGUMENT...] [--ui-script FILE]\n" + "The stand-in for " + program.role +
           ": shows the window \"" + plat::wideToUtf8(program.title) + "\", writes its arguments to\n" +
           "<root>/system/standins/" + program.name +
           ".args and runs until it is closed or its device root is removed.\n"
           "The device root is $VELMORA_DEVICE, else ./device.\n";
}

constexpr std::string_view kSenderUsage =
    "usage: irsquirt FILE [--ui-script FILE]\n"
    "The stand-in for the infrared sender: copies the device file FILE into\n"
    "<root>/system/infrared/outbox/ and ends (exit 1 when FILE cannot be read).\n"
    "The device root is $VELMORA_DEVICE, else ./device.\n";

// ---- the mail client's e-mail setup wizard ----------------------------------

constexpr WPARAM kNewAccountCommand = 32592;
constexpr WPARAM kNextCommand = 32902;
constexpr WPARAM kFinishCommand = 32903;

// Page labels by language: German, English, Spanish, French, Italian.
const char16_t* const kAddressLabel[] = {u"Geben Sie Ihre E-Mail-Adresse ein:", u"Enter e-mail address:",
                                         u"Escriba la direc. de correo electrónico:", u"Entrer l'adresse électronique:",
                                         u"Immettere l'indirizzo e-mail:"};
const char16_t* const kSetupLabel[] = {u"E-Mail-Setup (2/5)", u"E-mail Setup (2/5)",
                                       u"Config. de correo electrónico (2/5)", u"Configuration de la messagerrie (2/5)",
                                       u"Impostazione e-mail (2/5)"};
const char16_t* const kNameLabel[] = {u"Ihr Name:", u"Your name:", u"Su nombre:", u"Votre nom:", u"Nome:"};
const char16_t* const kIncomingLabel[] = {u"Eingehende Mail:", u"Incoming mail:", u"Correo entrante:",
                                          u"Courrier entrant:", u"Posta in arrivo:"};

// The mail client's window caption in the device's language.
const char16_t* mailClientTitle() {
    switch (plat::defaultPrimaryLanguage()) {
    case 7: return u"Posteingang";
    case 10: return u"Entrada";
    case 12: return u"Boîte de réception";
    case 16: return u"Postainarrivo";
    default: return u"Inbox";
    }
}

int wizardLanguage() {
    switch (plat::defaultPrimaryLanguage()) {
    case 9: return 1;
    case 10: return 2;
    case 12: return 3;
    case 16: return 4;
    default: return 0;
    }
}

struct Wizard {
    std::string programName;
    HWND main = nullptr;
    HWND dialog = nullptr;
    int page = 0;
    int nextId = 100;
    int nextTop = 8;
    HWND address = nullptr, name = nullptr, user = nullptr, password = nullptr, savePassword = nullptr;
    HWND type = nullptr, typeName = nullptr, incoming = nullptr, outgoing = nullptr;
    // What was typed, taken from each page as it is left.
    std::u16string seenAddress, seenName, seenUser, seenPassword, seenType, seenTypeName, seenIncoming, seenOutgoing;
    bool seenSavePassword = false;
    int seenTypeSelection = -1;
    bool mainHidden = false;
};

Wizard g_wizard;

HWND addControl(const char16_t* className, const char16_t* text, DWORD style = 0) {
    const int height = std::u16string_view(className) == WC_COMBOBOX ? 80 : 20;
    HWND control = plat::ui::createWindow(
        0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 8, g_wizard.nextTop, 220, height,
        g_wizard.dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(g_wizard.nextId++)), nullptr, nullptr);
    g_wizard.nextTop += 24;
    return control;
}

void showPage(int number) {
    for (HWND control : plat::ui::childWindows(g_wizard.dialog)) {
        plat::ui::destroyWindow(control);
    }
    g_wizard.page = number;
    g_wizard.nextTop = 8;
    const int language = wizardLanguage();
    switch (number) {
    case 1:
        addControl(WC_STATIC, kAddressLabel[language]);
        g_wizard.address = addControl(WC_EDIT, u"", WS_BORDER);
        break;
    case 2: addControl(WC_STATIC, kSetupLabel[language]); break;
    case 3:
        addControl(WC_STATIC, kNameLabel[language]);
        g_wizard.name = addControl(WC_EDIT, u"", WS_BORDER);
        addControl(WC_STATIC, u"User name:");
        g_wizard.user = addControl(WC_EDIT, u"", WS_BORDER);
        addControl(WC_STATIC, u"Password:");
        g_wizard.password = addControl(WC_EDIT, u"", WS_BORDER | ES_PASSWORD);
        g_wizard.savePassword = addControl(WC_BUTTON, u"Save password", BS_AUTOCHECKBOX);
        break;
    case 4:
        g_wizard.type = addControl(WC_COMBOBOX, u"", CBS_DROPDOWN);
        plat::ui::sendMessage(g_wizard.type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"IMAP4"));
        plat::ui::sendMessage(g_wizard.type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"POP3"));
        plat::ui::sendMessage(g_wizard.type, CB_SETCURSEL, 1, 0);
        addControl(WC_STATIC, u"Name:");
        g_wizard.typeName = addControl(WC_EDIT, u"", WS_BORDER);
        break;
    case 5:
        addControl(WC_STATIC, kIncomingLabel[language]);
        g_wizard.incoming = addControl(WC_EDIT, u"", WS_BORDER);
        addControl(WC_STATIC, u"Outgoing mail:");
        g_wizard.outgoing = addControl(WC_EDIT, u"", WS_BORDER);
        break;
    default: break;
    }
}

void takePage() {
    using plat::ui::windowText;
    switch (g_wizard.page) {
    case 1: g_wizard.seenAddress = windowText(g_wizard.address); break;
    case 3:
        g_wizard.seenName = windowText(g_wizard.name);
        g_wizard.seenUser = windowText(g_wizard.user);
        g_wizard.seenPassword = windowText(g_wizard.password);
        g_wizard.seenSavePassword = plat::ui::sendMessage(g_wizard.savePassword, BM_GETCHECK, 0, 0) == BST_CHECKED;
        break;
    case 4:
        g_wizard.seenType = windowText(g_wizard.type);
        g_wizard.seenTypeSelection = static_cast<int>(plat::ui::sendMessage(g_wizard.type, CB_GETCURSEL, 0, 0));
        g_wizard.seenTypeName = windowText(g_wizard.typeName);
        break;
    case 5:
        g_wizard.seenIncoming = windowText(g_wizard.incoming);
        g_wizard.seenOutgoing = windowText(g_wizard.outgoing);
        break;
    default: break;
    }
}

// The account the finished wizard made, as the mail client keeps it: its
// message store, named after the account, and its record in pmailFolders.
void addAccount() {
    const bool imap = g_wizard.seenType == u"IMAP4";
    plat::mail::StoreRecord store;
    plat::mail::StoreDirectory::create(g_wizard.seenTypeName, &store);
    plat::PropertyDatabase::create(u"pmailFolders", 0, {});
    if (auto db = plat::PropertyDatabase::open(u"pmailFolders")) {
        db->write(0, {plat::Property::ofText(0x3001, g_wizard.seenTypeName),
                      plat::Property::ofText(0x3003, g_wizard.seenTypeName + u" <" + g_wizard.seenAddress + u">"),
                      plat::Property::ofText(0x3A00, g_wizard.seenUser),
                      plat::Property::ofText(0x8302, imap ? u"IMAP4" : u"POP3"),
                      plat::Property::ofText(0x830C, g_wizard.seenIncoming),
                      plat::Property::ofText(0x830D, g_wizard.seenOutgoing)});
    }
}

void writeWizardResult() {
    auto folder = plat::DeviceRoot::systemDir() / "standins";
    std::ofstream out(folder / (g_wizard.programName + ".wizard"), std::ios::trunc);
    auto line = [&out](const char* name, const std::u16string& value) {
        out << name << "=" << plat::wideToUtf8(value) << "\n";
    };
    line("address", g_wizard.seenAddress);
    line("name", g_wizard.seenName);
    line("user", g_wizard.seenUser);
    line("password", g_wizard.seenPassword);
    out << "savePassword=" << (g_wizard.seenSavePassword ? 1 : 0) << "\n";
    line("type", g_wizard.seenType);
    out << "typeSelection=" << g_wizard.seenTypeSelection << "\n";
    line("typeName", g_wizard.seenTypeName);
    line("incoming", g_wizard.seenIncoming);
    line("outgoing", g_wizard.seenOutgoing);
    out << "mainHidden=" << (g_wizard.mainHidden ? 1 : 0) << "\n";
}

BOOL wizardProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) {
        return FALSE;
    }
    if (wParam == kNextCommand) {
        takePage();
        showPage(g_wizard.page + 1);
        return TRUE;
    }
    if (wParam == kFinishCommand) {
        takePage();
        addAccount();
        writeWizardResult();
        plat::ui::destroyWindow(g_wizard.dialog);
        g_wizard.dialog = nullptr;
        return TRUE;
    }
    return FALSE;
}

void openWizard(HWND main) {
    if (g_wizard.dialog) {
        return;
    }
    g_wizard.mainHidden = !plat::ui::isWindowVisible(main);
    plat::ui::DialogTemplate wizardTemplate;
    wizardTemplate.caption = u"E-mail Setup";
    g_wizard.dialog = plat::ui::createDialogIndirectParam(nullptr, wizardTemplate, nullptr, wizardProc, 0);
    showPage(1);
}

// What every windowed stand-in does with its window: the OK of the
// navigation bar closes it, and the program ends with it.
bool closeOnOk(HWND window, UINT message, WPARAM wParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        plat::ui::destroyWindow(window);
        return true;
    }
    if (message == WM_DESTROY) {
        plat::ui::postQuitMessage(0);
        return true;
    }
    return false;
}

LRESULT mailClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == kNewAccountCommand) {
        openWizard(window);
        return 0;
    }
    if (closeOnOk(window, message, wParam)) {
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

LRESULT standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (closeOnOk(window, message, wParam)) {
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

int beam(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return 1;
    }
    auto source = plat::hostPathFor(plat::utf8ToWide(arguments[0]));
    std::error_code ec;
    if (!source || !std::filesystem::is_regular_file(*source, ec)) {
        return 1;
    }
    auto outbox = plat::DeviceRoot::systemDir() / "infrared" / "outbox";
    std::filesystem::create_directories(outbox, ec);
    std::filesystem::copy_file(*source, outbox / source->filename(), std::filesystem::copy_options::overwrite_existing,
                               ec);
    return ec ? 1 : 0;
}

// Ends the process once its device root is removed. The root is watched
// through `marker`, a file this process wrote into it: the root's folder
// alone may be made again by a late write of this very process (the window
// directory makes its folders on use) after the root was removed.
void endWithDeviceRoot(const std::filesystem::path& marker) {
    std::thread([marker] {
        std::error_code ec;
        while (std::filesystem::exists(marker, ec) || ec) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::_Exit(0);
    }).detach();
}

int runWindow(const Program& program, const std::vector<std::string>& arguments) {
    if (HWND running = plat::ui::findWindow(program.windowClass, nullptr)) {
        plat::ui::setForegroundWindow(running);
        return 0;
    }
    auto folder = plat::DeviceRoot::systemDir() / "standins";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto argumentsFile = folder / (std::string(program.name) + ".args");
    {
        std::ofstream out(argumentsFile, std::ios::trunc);
        for (const auto& argument : arguments) {
            out << argument << "\n";
        }
    }
    // Without its file (it could not be written) the root itself is watched.
    endWithDeviceRoot(std::filesystem::exists(argumentsFile, ec) ? argumentsFile : plat::DeviceRoot::path());
    const bool mailClient = isMailClient(program);
    plat::ui::WNDCLASS windowClass;
    windowClass.lpfnWndProc = mailClient ? mailClientProc : standInProc;
    windowClass.lpszClassName = program.windowClass;
    plat::ui::registerClass(windowClass);
    HWND window = plat::ui::createWindow(
        WS_EX_CAPTIONOKBTN, program.windowClass, mailClient ? mailClientTitle() : program.title, WS_VISIBLE,
        plat::ui::CW_USEDEFAULT, 0, plat::ui::CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return 1;
    }
    if (mailClient) {
        g_wizard.programName = program.name;
        g_wizard.main = window;
        plat::ui::createWindow(0, TOOLBARCLASSNAME, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, nullptr, nullptr,
                               nullptr);
    }
    return plat::ui::runMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = std::filesystem::path(argc > 0 ? argv[0] : "").stem().string();
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const Program* program = nullptr;
    for (const auto& candidate : kPrograms) {
        if (lower == candidate.name) {
            program = &candidate;
        }
    }
    if (!program && lower != "irsquirt") {
        std::fprintf(stderr, "%s: not the name of a stand-in (tmail, pmail, iexplore, TavoPhone, irsquirt)\n",
                     name.c_str());
        return plat::kExitBadCommandLine;
    }
    // The mail client takes words such as "-to" and "-subject" of its own.
    const std::string usageText = program ? windowedUsage(name, *program) : std::string(kSenderUsage);
    const plat::ProgramUsage usage{name, usageText, {}, true, program && isMailClient(*program)};
    if (auto answered = plat::answerCommandLine(usage, argc, argv)) {
        return *answered;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    return program ? runWindow(*program, arguments) : beam(arguments);
}
