#pragma once
// The setup library "QVRSetup" of the suite's CAB package: the installer
// calls these hooks before and after installing and uninstalling the suite.
// Installing leaves a registry mark; uninstalling removes the suite's CE
// databases and its registry keys.

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

// Results the installer understands.
inline constexpr DWORD kInstallInitContinue = 0;
inline constexpr DWORD kInstallExitDone = 0;
inline constexpr DWORD kUninstallInitContinue = 0;
inline constexpr DWORD kUninstallExitDone = 0;

extern "C" {
// Writes HKCU\Software\Velmora "InstallLock" = 1.
DWORD Install_Init(HWND parent, BOOL firstCall, BOOL previouslyInstalled, const WCHAR* installFolder);
DWORD Install_Exit(HWND parent, const WCHAR* installFolder, WORD failedFolders, WORD failedFiles,
                   WORD failedRegistryKeys, WORD failedRegistryValues, WORD failedShortcuts);
DWORD Uninstall_Init(HWND parent, const WCHAR* installFolder);
// Removes the suite's databases, HKCU\Software\Velmora and HKLM\SOFTWARE\Velmora.
DWORD Uninstall_Exit(HWND parent);
BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);
}
