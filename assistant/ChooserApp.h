#pragma once
// chooser's application object: the start-up (single instance, the beam
// clean-up, the adapter library, the first run, the import of a
// configuration database left in My Documents) and the state the frame and
// views share: the edition flags, the device generation, the QVRUtil
// handle, the mail client's path, the splitter and the process-wide
// connection handle. UI thread.

#include <string>
#include <vector>

#include "core/connection/ConnectionApi.h"
#include "core/connection/modules/UtilModule.h"
#include "platform/ui/Application.h"
#include "platform/ui/StaticSplitter.h"

class CChooserApp : public plat::ui::Application {
public:
    // `commandLine`: the program's arguments (the automation's already taken out).
    explicit CChooserApp(std::vector<std::u16string> commandLine);
    ~CChooserApp() override;

    static CChooserApp* Get();

    bool initInstance() override;
    bool onCommand(UINT command) override;

    BOOL isPhoneEdition() const { return m_phoneEdition; }
    DWORD ppcType() const { return m_ppcType; }
    UtilModuleHandle utilModule() const { return m_utilModule; }
    const std::u16string& mailClientPath() const { return m_mailClientPath; }
    plat::ui::StaticSplitter& splitter() { return m_splitter; }
    // The whole command line, its arguments joined by one space.
    std::u16string commandLineText() const;
    // The first-run switch: the command line is exactly "/i".
    bool isFirstRun() const { return commandLineText() == u"/i"; }

private:
    // Each returns false when start-up must end.
    bool importAtStart();
    bool importCorporateAtStart();
    bool importFlatFile(int corporate);
    bool makeMainFrame();

    BOOL m_phoneEdition;
    DWORD m_ppcType = 0;
    UtilModuleHandle m_utilModule = nullptr;
    std::u16string m_mailClientPath;
    plat::ui::StaticSplitter m_splitter;
    std::vector<std::u16string> m_commandLine;
};

// The dedicated connection this process holds (null when none); shared by
// the home panel, the launcher and the refresh on view activation.
HRASCONN& ChooserConnection();

// Names and paths that start-up uses.
inline constexpr char16_t kBeamerMutexName[] = u"QVRBeamerMutex";
inline constexpr char16_t kSelfInstallerFile[] = u"\\Velmora.exe";
inline constexpr char16_t kImportFile[] = u"\\My Documents\\velmora_db.dat";
inline constexpr char16_t kPocketPC2002MailClient[] = u"\\windows\\tmail.exe";
inline constexpr char16_t kPocketPC2000MailClient[] = u"\\windows\\pmail.exe";
