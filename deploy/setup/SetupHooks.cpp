/*
 * Gives the installer its four hooks, whose fixed results let setup go on in every case. The work
 * is at the two ends: Install_Init leaves a mark in the user's registry, and Uninstall_Exit
 * removes the databases and then both registry keys.
 */
#include "deploy/setup/SetupHooks.h"

#include "deploy/setup/SuiteDatabases.h"
#include "platform/registry/RegistryKey.h"

#define QVRSETUP_HOOK __attribute__((visibility("default")))

extern "C" {

QVRSETUP_HOOK DWORD Install_Init(HWND, BOOL, BOOL, const WCHAR*) {
    // The mark is optional: without the key, installation continues.
    if (auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora")) {
        key->setDword(u"InstallLock", 1);
    }
    return kInstallInitContinue;
}

QVRSETUP_HOOK DWORD Install_Exit(HWND, const WCHAR*, WORD, WORD, WORD, WORD, WORD) { return kInstallExitDone; }

QVRSETUP_HOOK DWORD Uninstall_Init(HWND, const WCHAR*) { return kUninstallInitContinue; }

QVRSETUP_HOOK DWORD Uninstall_Exit(HWND) {
    SuiteDatabases::removeAll();
    plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, u"Software\\Velmora");
    plat::RegistryKey::deleteKey(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora");
    return kUninstallExitDone;
}

QVRSETUP_HOOK BOOL DllMain(HINSTANCE, DWORD, void*) { return TRUE; }

}  // extern "C"
