/*
 * Answers connection requests from rows in ConnectionTable, each named by a handle.
 * establishConnection adds a row, connectionStatus reports on it and releaseConnection removes it.
 * A destination with a usable dial-up entry is dialled through RasDialer, and its status is then
 * read from the dialer's own list; otherwise the row plays through statuses copied from the
 * table's script. Table changes happen in callbacks given to ConnectionTable::update, while
 * dialling, hanging up and opening or closing the terminal window wait until the callback has
 * returned.
 */
#include "platform/connmgr/ConnectionManager.h"

#include <algorithm>
#include <vector>

#include "platform/connmgr/ConnectionTable.h"
#include "platform/connmgr/TerminalWindow.h"
#include "platform/process/Process.h"
#include "platform/ras/RasConnectionTable.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"

namespace plat::connmgr {

namespace {

DestinationInfo destination(const Guid& guid, std::u16string_view description) {
    DestinationInfo info;
    info.guid = guid;
    // Keeps at most 127 characters, leaving room for the terminator in the 128-element array.
    size_t n = std::min(description.size(), std::size(info.description) - 1);
    std::copy_n(description.begin(), n, info.description);
    info.description[n] = 0;
    return info;
}

std::vector<DestinationInfo> destinations() {
    // The two built-in networks come first and stay even when the registry key is missing, so
    // indexes 0 and 1 are fixed.
    std::vector<DestinationInfo> list{destination(*parseGuid(kInternetNetwork), u"The Internet"),
                                      destination(*parseGuid(kWorkNetwork), u"Work")};
    auto root = RegistryKey::open(Hive::LocalMachine, kDestinationsKey);
    if (!root)
        return list;
    std::u16string name;
    for (DWORD i = 0; root->enumSubkey(i, &name) == kErrSuccess; ++i) {
        auto key = RegistryKey::open(Hive::LocalMachine, std::u16string(kDestinationsKey) + u"\\" + name);
        if (!key)
            continue;
        std::optional<Guid> guid;
        if (auto text = key->getString(u"DestId"))
            guid = parseGuid(*text);
        // A subkey that repeats a listed GUID is dropped, so built-in descriptions win over the
        // registry's and each network has one index.
        bool known =
            guid && std::any_of(list.begin(), list.end(), [&](const DestinationInfo& d) { return d.guid == *guid; });
        if (guid && !known)
            list.push_back(destination(*guid, name));
    }
    return list;
}

// The phone-book entry of the dial-up connection that serves a destination;
// empty when none does.
std::u16string dialUpEntryFor(const Guid& destination) {
    auto root = RegistryKey::open(Hive::LocalMachine, kDialUpConnectionsKey);
    if (!root)
        return {};
    std::u16string name;
    for (DWORD i = 0; root->enumSubkey(i, &name) == kErrSuccess; ++i) {
        auto key = RegistryKey::open(Hive::LocalMachine, std::u16string(kDialUpConnectionsKey) + u"\\" + name);
        if (!key)
            continue;
        std::optional<std::u16string> text = key->getString(u"DestId");
        std::optional<Guid> guid = text ? parseGuid(*text) : std::nullopt;
        // An absent Enabled value counts as 1, so a connection is on unless the registry says 0.
        if (!guid || !(*guid == destination) || key->getDword(u"Enabled").value_or(1) == 0)
            continue;
        // The subkey's name doubles as the phone-book entry's name. One the phone book can't
        // supply is passed over and the search goes on.
        ras::RasEntry entry;
        if (ras::RasPhoneBook::getEntryProperties(name, &entry) == 0)
            return name;
    }
    return {};
}

// Starts the dial of the entry; its connection, or 0 when it could not start.
uint32_t startDial(const std::u16string& entryName) {
    ras::RasDialParams params;
    if (ras::RasPhoneBook::getEntryDialParams(entryName, &params) != 0) {
        // Without stored parameters, start from fresh ones, dropping anything the failed call
        // filled in, and dial by entry name alone.
        params = ras::RasDialParams{};
        params.entryName = entryName;
    }
    ras::HRASCONN connection = 0;
    // With a notifier the dial runs on a thread of its own; its states are
    // read back from the dialer's connection list.
    DWORD rc = ras::RasDialer::dial(
        params, [](DWORD, DWORD) {}, &connection);
    // If a failed dial leaves a connection behind, it is hung up, so the caller sees just 0 for
    // failure.
    if (rc != 0 && connection != 0) {
        ras::RasDialer::hangUp(connection);
        connection = 0;
    }
    return connection;
}

// A dialled request's status, from its dial-up connection.
DWORD dialledStatus(uint32_t rasConnection) {
    std::optional<ras::RasConnectionRow> row = ras::RasConnectionTable::find(rasConnection);
    // Checked before the state, so a line being hung up no longer counts as connected even if its
    // state still says so.
    if (!row || row->hangUpRequested)
        return kStatusDisconnected;
    if (row->state == ras::RASCS_Connected)
        return kStatusConnected;
    if (row->state == ras::RASCS_Disconnected)
        return row->error != 0 ? kStatusConnectionFailed : kStatusDisconnected;
    return kStatusWaitingConnection;
}

}  // namespace

std::optional<ApiReadyEvent> ConnectionManager::apiReadyEvent() {
    // Only NoEvent yields nothing; while the service is NotReady the caller still gets an event to
    // wait on.
    if (ConnectionTable::read().readiness == ApiReadiness::NoEvent)
        return std::nullopt;
    return ApiReadyEvent();
}

HRESULT ConnectionManager::enumDestinations(int index, DestinationInfo* out) {
    if (!out)
        return E_INVALIDARG;
    // The list is built anew on each call, so a registry change between calls can shift the
    // indexes.
    std::vector<DestinationInfo> list = destinations();
    if (index < 0 || size_t(index) >= list.size())
        return E_FAIL;
    *out = list[size_t(index)];
    return S_OK;
}

HRESULT ConnectionManager::establishConnection(const ConnectionRequest* request, HCONNECTION* connection) {
    if (!request || !connection || request->size != sizeof(ConnectionRequest) || !(request->params & kParamDestination))
        return E_INVALIDARG;
    std::vector<DestinationInfo> list = destinations();
    if (std::none_of(list.begin(), list.end(),
                     [&](const DestinationInfo& d) { return d.guid == request->destination; }))
        return E_INVALIDARG;
    std::u16string entryName = dialUpEntryFor(request->destination);
    HRESULT result = E_FAIL;
    HCONNECTION handle = 0;
    bool stored = ConnectionTable::update([&](ConnMgrState& state) {
        if (state.readiness == ApiReadiness::NotReady) {
            result = E_FAIL;
            return;
        }
        // The table holds the result to give, so a refusal set there ends the request before a
        // handle is used up.
        result = state.establishResult;
        if (result != S_OK)
            return;
        handle = state.nextHandle++;
        // 0 names no connection, so after 0xFFFFFFFF the count resumes at 0x5001.
        if (state.nextHandle == 0)
            state.nextHandle = 0x5001;
        ConnectionRow row;
        row.handle = handle;
        row.ownerPid = processId();
        row.destination = request->destination;
        row.params = request->params;
        row.flags = request->flags;
        row.priority = request->priority;
        row.maxLatencyMs = request->maxLatencyMs;
        if (entryName.empty()) {
            row.statuses = state.script.statuses;
            row.terminal = state.script.terminal;
        } else {
            row.statuses = {kStatusWaitingConnection};
        }
        state.rows.push_back(std::move(row));
    });
    if (!stored)
        return E_FAIL;
    if (result != S_OK)
        return result;
    *connection = handle;
    if (!entryName.empty()) {
        // The row is stored before the dial starts. The second update looks it up by handle again,
        // because rows may have come or gone meanwhile.
        uint32_t rasConnection = startDial(entryName);
        ConnectionTable::update([&](ConnMgrState& state) {
            for (ConnectionRow& row : state.rows) {
                if (row.handle != handle)
                    continue;
                row.rasConnection = rasConnection;
                // A dial that could not start still returns S_OK here; the failure shows in the
                // next status query.
                if (rasConnection == 0)
                    row.statuses = {kStatusConnectionFailed};
            }
        });
    }
    return S_OK;
}

HRESULT ConnectionManager::connectionStatus(HCONNECTION connection, DWORD* status) {
    if (!status)
        return E_INVALIDARG;
    bool found = false;
    bool openTerminal = false;
    DWORD current = kStatusUnknown;
    uint32_t rasConnection = 0;
    ConnectionTable::update([&](ConnMgrState& state) {
        for (ConnectionRow& row : state.rows) {
            if (row.handle != connection)
                continue;
            found = true;
            rasConnection = row.rasConnection;
            if (rasConnection != 0)
                continue;
            if (!row.statuses.empty()) {
                // Each query uses up one scripted status and the last one repeats: {0x40, 0x10}
                // gives waiting, then connected from then on.
                current = row.statuses.front();
                if (row.statuses.size() > 1)
                    row.statuses.erase(row.statuses.begin());
            }
            // terminalShown is set in the same update that reads it, so later queries don't open a
            // second window.
            if (current == kStatusWaitingConnection && row.terminal && !row.terminalShown) {
                row.terminalShown = true;
                openTerminal = true;
            }
        }
    });
    if (!found)
        return E_INVALIDARG;
    if (rasConnection != 0)
        current = dialledStatus(rasConnection);
    if (openTerminal)
        TerminalWindow::open(connection);
    *status = current;
    return S_OK;
}

HRESULT ConnectionManager::releaseConnection(HCONNECTION connection, LONG cacheSeconds) {
    bool found = false;
    uint32_t rasConnection = 0;
    ConnectionTable::update([&](ConnMgrState& state) {
        auto it = std::find_if(state.rows.begin(), state.rows.end(),
                               [&](const ConnectionRow& r) { return r.handle == connection; });
        if (it == state.rows.end())
            return;
        found = true;
        rasConnection = it->rasConnection;
        state.rows.erase(it);
        state.releases.push_back({connection, cacheSeconds, processId()});
    });
    // A second release of the same handle finds no row and ends here, without another hang-up.
    if (!found)
        return E_INVALIDARG;
    if (rasConnection != 0)
        ras::RasDialer::hangUp(rasConnection);  // a line hung up already is gone: nothing to do
    TerminalWindow::closeFor(connection);
    return S_OK;
}

}  // namespace plat::connmgr
