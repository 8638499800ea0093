/*
 * Answers a page query from the offline store by replaying what was kept there into the loader.
 * ServeOfflinePage has the query parsed into a page type and an entry id, finds the entry by that
 * id, reads the record list the type calls for and feeds it to the sink. Whatever can be missing
 * is checked before beginNavigation, so an unserved query leaves the current page alone. After
 * that the sink must get the records, the completion and the end in this order. The entry read
 * from the store owns the records and lives until the function returns.
 */
#include "browser/OfflinePage.h"

#include <cctype>

#include "browser/OfflineRecordFields.h"

namespace qvrweb {

namespace {

constexpr int32_t kServed = 0;
constexpr int32_t kNotServed = -1;

// toupper is undefined for negative values other than EOF, and a plain char from a URL may be
// negative, hence the detour over unsigned char.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// `key` is a prefix of `word` (or the word itself), without case.
bool keyNames(std::string_view key, std::string_view word) {
    // An empty key would otherwise pass the loop untested and name every word, so "=5" would set
    // something.
    if (key.empty() || key.size() > word.size()) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        // Only the key is raised to upper case, so callers must pass `word` in capitals. "t=reply"
        // and "Ty=reply" both name TYPE.
        if (upper(key[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// `value` starts with `word`, without case.
bool startsWithWord(std::string_view value, std::string_view word) {
    return value.size() >= word.size() && keyNames(value.substr(0, word.size()), word);
}

uint16_t parseId(std::string_view value) {
    uint32_t id = 0;
    if (value.empty()) {
        return 0;
    }
    for (char c : value) {
        if (c < '0' || c > '9') {
            return 0;
        }
        // No overflow is possible: id is at most 65535 here, so the product stays below 655360 and
        // the next check catches it.
        id = id * 10 + static_cast<uint32_t>(c - '0');
        if (id > 0xFFFF) {
            return 0;  // cut to 16 bits it would name another entry
        }
    }
    return static_cast<uint16_t>(id);
}

}  // namespace

OfflinePageQuery ParseOfflinePageQuery(std::string_view query) {
    OfflinePageQuery result;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        // The rest becomes empty after the last pair, which ends the loop; a trailing "&" adds no
        // pair.
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = pair.substr(equals + 1);
        // When a key comes twice the later pair wins, except that an unknown TYPE value leaves the
        // earlier type as it was.
        if (keyNames(key, "TYPE")) {
            if (startsWithWord(value, "REQUEST")) {
                result.type = OfflinePageQuery::Type::Request;
            } else if (startsWithWord(value, "REPLY")) {
                result.type = OfflinePageQuery::Type::Reply;
            } else if (startsWithWord(value, "ERROR")) {
                result.type = OfflinePageQuery::Type::Error;
            }
        } else if (keyNames(key, "OP")) {
            // "view" and "delete" are taken; entries are never deleted here.
        } else if (keyNames(key, "ID")) {
            result.id = parseId(value);
        }
    }
    return result;
}

int32_t ServeOfflinePage(OfflineStore* store, std::string_view query, const qvr::NavigationParams& params,
                         qvr::LoaderSink* sink, qvr::Fetcher* fetcher) {
    const OfflinePageQuery wanted = ParseOfflinePageQuery(query);
    plat::ObjectId entryId = 0;
    if (wanted.id == 0 || !store || !sink || !sink->table ||
        OfflineStoreFind(store, wanted.id, &entryId) != kOfflineOk) {
        return kNotServed;
    }
    const bool request = wanted.type == OfflinePageQuery::Type::Request;
    OfflineEntry entry;
    // The mask says what to read and comes back holding only what was found. An Error query takes
    // the same path as Reply.
    entry.mask = request ? (kOfflineMaskRequest | kOfflineMaskFormState) : kOfflineMaskReply;
    if (OfflineStoreRead(store, entryId, &entry) != kOfflineOk) {
        return kNotServed;
    }
    qvr::StoreRecordSet* records = request ? entry.requestRecords : entry.replyRecords;
    if (!records || records->GetCount() < 1) {
        return kNotServed;
    }

    qvr::NavigationParams shown = params;
    shown.loadMode = qvr::kLoadReload;
    shown.placement = qvr::kPlaceReplaceStack;
    shown.newHistory = 0;
    shown.historyKey = -1;
    shown.savedFormRecords = nullptr;
    if (request && (entry.mask & kOfflineMaskFormState) &&
        CheckedRecordLength(entry.formState.data(), entry.formState.size()) != 0) {
        shown.savedFormRecords = entry.formState.data();  // copied by the loader
    }
    if (sink->table->beginNavigation(sink, &shown) != qvr::kBeginFetch) {
        return kNotServed;  // refused (no memory): there is no navigation to deliver to
    }
    // The sink is given borrowed records; the entry's destructor drops its reference when this
    // function returns.
    sink->table->onRecords(sink, records, fetcher);
    sink->table->onComplete(sink);
    sink->table->onEnd(sink);
    return kServed;
}

}  // namespace qvrweb
