#pragma once
// The device-side entry points of the desktop-sync provider "qvrsync". The
// sync manager loads the library and calls them; they are plain C names.

#include "deploy/sync/SyncProviderTypes.h"
#include "platform/ui/WindowTypes.h"

// The fixed answer of SyncData to request code 1, as the desktop side of the
// provider expects it.
inline constexpr BYTE kSyncDataAnswer[4] = {'Q', 'V', 'R', 'S'};

inline constexpr DWORD kDllProcessDetach = 0;
inline constexpr DWORD kDllProcessAttach = 1;

extern "C" {
// Traces process attach and detach; returns TRUE.
BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);
// A name: makes an object handler into *handler (TRUE; FALSE without memory
// or without a place for it). No name: the manager is done with the type (TRUE).
BOOL InitObjType(const WCHAR* objectType, ISyncObjectHandler** handler, UINT partnerBit);
// The provider reports no changed objects: 0.
UINT ObjectNotify(SyncObjectNotify* notify);
BOOL GetObjTypeInfo(SyncObjTypeInfo* info);
// 1: synchronisation begins, 2: synchronisation ends. Returns TRUE.
BOOL ReportStatus(const WCHAR* objectType, UINT code, UINT parameter);
HRESULT SyncData(SyncDataRequest* request);
}
