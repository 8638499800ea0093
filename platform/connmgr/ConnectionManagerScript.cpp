/*
 * Setters run as one callback inside ConnectionTable::update, so each is a single
 * read-change-write under the file lock that leaves the rest of the state as it was. Queries
 * return copies taken at the moment of the call.
 */
#include "platform/connmgr/ConnectionManagerScript.h"

namespace plat::connmgr {

void ConnectionManagerScript::setReadiness(ApiReadiness readiness) {
    ConnectionTable::update([&](ConnMgrState& state) { state.readiness = readiness; });
}

void ConnectionManagerScript::setConnectionScript(const ConnectionScript& script) {
    ConnectionTable::update([&](ConnMgrState& state) { state.script = script; });
}

void ConnectionManagerScript::setEstablishResult(HRESULT result) {
    ConnectionTable::update([&](ConnMgrState& state) { state.establishResult = result; });
}

bool ConnectionManagerScript::setStatuses(HCONNECTION connection, const std::vector<DWORD>& statuses) {
    // Stays false for an unknown handle, and also when the state cannot be used, because the
    // callback then never runs.
    bool found = false;
    ConnectionTable::update([&](ConnMgrState& state) {
        for (ConnectionRow& row : state.rows) {
            if (row.handle == connection) {
                row.statuses = statuses;
                found = true;
            }
        }
    });
    return found;
}

std::vector<ConnectionRow> ConnectionManagerScript::connections() { return ConnectionTable::read().rows; }

std::vector<ReleaseRecord> ConnectionManagerScript::releases() { return ConnectionTable::read().releases; }

}  // namespace plat::connmgr
