/*
 * Writes the registry keys that describe the suite's networks to the Connection Manager. A fresh
 * GUID string ties the entries of one network together: the destination key stores it, the
 * connection entry points to it, and the proxy entry carries it both as SrcId and in its key name.
 * The Internet entries are written on each run, the work entries after them if a VPN is active.
 */
#include "adapters/util/ConnMgrEntries.h"

#include <string>

#include "adapters/util/GuidString.h"
#include "adapters/util/UtilRegistry.h"
#include "core/connection/ConnStatus.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/connmgr/ConnectionManager.h"

namespace qvrutil {

namespace {

constexpr char16_t kInternetProxy[] = u"new-inet:1159";
constexpr char16_t kCorpProxy[] = u"new-corp:1118";
constexpr DWORD kDialUpEntry = 0;
constexpr DWORD kVpnEntry = 1;

std::u16string under(std::u16string_view path, std::u16string_view name) {
    return std::u16string(path) + u"\\" + std::u16string(name);
}

// A destination network: its key holds the id as DestId and as default value.
void writeDestination(std::u16string_view name, const std::u16string& id) {
    std::u16string path = under(kDestinationsPath, name);
    SetRegString(kRegRootLocalMachine, path, u"DestId", id);
    SetRegString(kRegRootLocalMachine, path, u"", id);
}

// The dial-up provider's entry that reaches a destination; returns its key path.
std::u16string writeConnectionEntry(std::u16string_view entry, const std::u16string& destination, DWORD entryType) {
    std::u16string path = under(kRasConnectionsPath, entry);
    SetRegString(kRegRootLocalMachine, path, u"DestId", destination);
    SetRegDword(kRegRootLocalMachine, path, u"Enabled", 1);
    SetRegDword(kRegRootLocalMachine, path, u"EntryType", entryType);
    SetRegDword(kRegRootLocalMachine, path, u"RequirePw", 1);
    return path;
}

// The proxy entry "<prefix><id>" of a network.
void writeProxyEntry(std::u16string_view subkey, std::u16string_view network, std::u16string_view proxy,
                     const std::u16string& sourceId) {
    // If the provider key or the subkey cannot be had, the proxy entry is left out, while the
    // destination and connection entries written before it stay.
    auto provider = CreateRegKey(kRegRootLocalMachine, kProxyProviderPath);
    if (!provider)
        return;
    auto entry = CreateRegSubKey(*provider, subkey);
    if (!entry)
        return;
    // DestId is the system's own Internet or work network, while SrcId is the suite's destination
    // made in this run.
    SetRegString(*entry, u"DestId", network);
    SetRegDword(*entry, u"Enable", 1);
    SetRegString(*entry, u"ExtraInfo", u"");
    SetRegString(*entry, u"Override", u"");
    SetRegString(*entry, u"Proxy", proxy);
    SetRegString(*entry, u"SrcId", sourceId);
    SetRegDword(*entry, u"Type", 0);
    SetRegString(*entry, u"Username", u"");
    SetRegString(*entry, u"Password", u"");
}

void writeInternetEntries() {
    std::u16string g1;
    MakeGuidString(g1);
    writeDestination(kInternetDestination, g1);
    writeConnectionEntry(kQVRConnectionEntry, g1, kDialUpEntry);
    // The key name contains the id, so a new entry does not overwrite the one of an earlier run,
    // which has to be deleted by its prefix. This comes before the write, as the search could
    // otherwise hit the new entry.
    DeleteFirstProxyKey(kHttpProxyPrefix);
    writeProxyEntry(std::u16string(kHttpProxyPrefix) + g1, plat::connmgr::kInternetNetwork, kInternetProxy, g1);
}

void writeWorkEntries() {
    std::u16string g2;
    MakeGuidString(g2);
    writeDestination(kWorkDestination, g2);
    std::u16string connection = writeConnectionEntry(kQVRVPNEntry, g2, kVpnEntry);
    // Besides the values shared with the dial-up entry, the VPN entry names the Internet network
    // as the source it starts from.
    SetRegString(kRegRootLocalMachine, connection, u"SrcId", plat::connmgr::kInternetNetwork);
    SetRegDword(kRegRootLocalMachine, connection, u"Type", 0);
    DeleteFirstProxyKey(kCorpProxyPrefix);
    // The hyphen makes the name "null-corp-" plus the id, which the shorter prefix still matches
    // when the next run looks for an older entry.
    writeProxyEntry(std::u16string(kCorpProxyPrefix) + u"-" + g2, plat::connmgr::kWorkNetwork, kCorpProxy, g2);
}

}  // namespace

void DeleteFirstProxyKey(std::u16string_view prefix) {
    auto provider = CreateRegKey(kRegRootLocalMachine, kProxyProviderPath);
    if (!provider)
        return;
    std::u16string name;
    // The first result other than success ends the loop, be it the end of the list or an error.
    for (DWORD i = 0; provider->enumSubkey(i, &name) == plat::kErrSuccess; ++i) {
        // A name shorter than the prefix is compared whole and does not match. The comparison is
        // case-sensitive.
        if (std::u16string_view(name).substr(0, prefix.size()) == prefix) {
            plat::RegistryKey::deleteKey(plat::Hive::LocalMachine, under(kProxyProviderPath, name));
            // Deleting a subkey can shift the indices of those after it, so the enumeration is not
            // continued.
            return;
        }
    }
}

void WriteConnMgrEntries() {
    writeInternetEntries();
    VPN_CONFIG vpn{};
    // When the configuration cannot be read or Active is not 1, work entries from an earlier run
    // are left as they are.
    if (GetVPNConfig(&vpn) && vpn.Active == 1)
        writeWorkEntries();
}

}  // namespace qvrutil
