#pragma once
// The installer switches under HKCU\Software\Velmora\Installer. A missing key
// or value reads as off, level 0 or "no language stored".

#include <optional>
#include <string>

#include "platform/Types.h"

// Language chosen at installation: 1 English, 2 German, 3 Italian, 4 Spanish, 5 French.
BOOL GetLanguageID(DWORD* language);
BOOL IsBraktonBuild();  // the device maker's edition
BOOL IsCorpBuild();     // the corporate edition
DWORD GetUserLevel();   // 1, 2 or 3 in the corporate edition; 0 when absent
BOOL SetUserLevel(DWORD level);
// The suite's folder with its trailing backslash; nullopt when not stored.
std::optional<std::u16string> GetInstallDir();
