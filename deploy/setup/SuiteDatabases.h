#pragma once
// The CE databases that uninstalling removes, found by their exact names
// among all databases of the object store.

#include <array>

class SuiteDatabases {
public:
    static constexpr std::array<const char16_t*, 12> kNames = {
        u"Velmora.Cache", u"Velmora.History", u"Velmora.Offline", u"Velmora.Store",
        u"QVR_PHONE_DB",  u"QVR_COUNTRY_DB",  u"QVR_ISP_DB",      u"QVR_CONN_TYPE_DB",
        u"QVR_EMAIL_DB",  u"QVR_PROTOCOL_DB", u"QVR_ROAMING_DB",  u"QVR_OVERRIDE_DB",
    };

    // Deletes every database whose name is one of kNames; returns how many.
    static int removeAll();
};
