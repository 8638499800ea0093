/*
 * Loads and stores the current selection as separate DWORD values under one registry key, with
 * FALSE as the only sign of failure. Reading takes the required values first, because one of the
 * later defaults is built from them.
 */
#include "assistant/ChooserSelection.h"

#include <cstring>
#include <optional>

#include "platform/registry/RegistryKey.h"

namespace {

constexpr char16_t kConnectionKey[] = u"SOFTWARE\\Velmora\\Connection";

}  // namespace

BOOL ReadSelection(CURRENT_SELECTION* selection) {
    if (!selection)
        return FALSE;
    // Done before the key is opened, so a caller sees zeros and not old data when the key is
    // missing.
    std::memset(selection, 0, sizeof *selection);
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    const std::pair<const char16_t*, LONG*> required[] = {
        {u"ISPId", &selection->ISPId},
        {u"PHONEId", &selection->PHONEId},
        {u"COUNTRYId", &selection->COUNTRYId},
        {u"CONN_TYPEId", &selection->CONN_TYPEId},
    };
    // A failure part way keeps what was read: without COUNTRYId, the ISP and phone ids are already
    // set when FALSE is returned.
    for (const auto& [name, field] : required) {
        std::optional<DWORD> value = key->getDword(name);
        if (!value)
            return FALSE;
        *field = static_cast<LONG>(*value);
    }
    auto readOr = [&key](const char16_t* name, LONG fallback) {
        std::optional<DWORD> value = key->getDword(name);
        return value ? static_cast<LONG>(*value) : fallback;
    };
    // Must follow the loop above, since the fallback is the ISP id just read: ISPId 7 without a
    // SIMId gives SIM id 7.
    selection->SIMId = readOr(u"SIMId", selection->ISPId);
    selection->PROTOCOLId = readOr(u"PROTOCOLId", 0);
    selection->AUTODETECT = readOr(u"AUTODETECT", 1);
    return TRUE;
}

BOOL WriteSelection(const CURRENT_SELECTION* selection) {
    if (!selection)
        return FALSE;
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    const std::pair<const char16_t*, LONG> values[] = {
        {u"ISPId", selection->ISPId},           {u"PHONEId", selection->PHONEId},
        {u"COUNTRYId", selection->COUNTRYId},   {u"CONN_TYPEId", selection->CONN_TYPEId},
        {u"SIMId", selection->SIMId},           {u"PROTOCOLId", selection->PROTOCOLId},
        {u"AUTODETECT", selection->AUTODETECT},
    };
    for (const auto& [name, value] : values) {
        // setDword returns 0 on success. Values written before a failure stay in the registry;
        // nothing is rolled back.
        if (key->setDword(name, static_cast<DWORD>(value)) != 0)
            return FALSE;
    }
    return TRUE;
}
