/*
 * Holds strings and dialog ids by number behind one mutex, and fills the library's own table. Each
 * method locks for the length of its own call, so two calls in a row are not one atomic step.
 * qvrResources() hands out its table only after the English strings and their language copies are
 * in; dialog ids arrive later through addDialog.
 */
#include "core/services/Resources.h"

#include "core/services/LanguageCopies.h"

void ResourceTable::addString(UINT id, std::u16string text) {
    std::lock_guard<std::mutex> guard(lock_);
    // An id that is already present gets the new text; the old one is dropped.
    strings_[id] = std::move(text);
}

void ResourceTable::removeString(UINT id) {
    std::lock_guard<std::mutex> guard(lock_);
    // Erasing an id that is not there does nothing.
    strings_.erase(id);
}

void ResourceTable::addDialog(UINT id) {
    std::lock_guard<std::mutex> guard(lock_);
    // The ids form a set, so adding one twice changes nothing.
    dialogs_.insert(id);
}

// Returns a copy made under the lock, so the caller's text stays valid when another thread
// replaces or removes the entry.
std::u16string ResourceTable::string(UINT id) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = strings_.find(id);
    return it == strings_.end() ? std::u16string() : it->second;
}

// Takes the lock through string(). Locking here as well would deadlock, because std::mutex is not
// recursive. An id stored with an empty text counts as missing.
bool ResourceTable::hasString(UINT id) const { return !string(id).empty(); }

bool ResourceTable::hasDialog(UINT id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return dialogs_.count(id) != 0;
}

namespace {

// The English strings of the library (ids 1 to 95).
void addEnglishStrings(ResourceTable& table) {
    // Some texts carry format fields, such as "%08lx" in 53, "%d" in 73 and two "%s" in 67.
    // Lookups return them unfilled, so a reworded text has to keep the same fields in the same
    // order. Gaps in the numbering are ids without an English text: nothing is added here for 5,
    // for example.
    static const struct {
        UINT id;
        const char16_t* text;
    } kStrings[] = {
        {3, u"Opening Port"},
        {4, u"Connecting to Host"},
        {6, u"Connecting Device"},
        {7, u"Device Connected"},
        {8, u"Physical Layer Established"},
        {9, u"Authenticating User"},
        {10, u"Authentication Event:"},
        {18, u"Projection Phase Starting"},
        {19, u"Responding to Authentication Challenge"},
        {20, u"User Authenticated"},
        {21, u"Connected"},
        {22, u"Disconnected"},
        {42, u"Initialization of Mobile connection Failed. Please check the connection "},
        {43, u"Unable to write to Mobile/Modem. Please check the connection."},
        {48, u"Error Details"},
        {49, u"No Details are available"},
        {50, u"Is your selection for SIM in the Assistant correct?"},
        {52, u"Please go to Assistant and change your settings for SIM."},
        {53, u"Port Error: %08lx"},
        {54, u"Cannot get manufacturer"},
        {55, u"Cannot get phone model"},
        {IDS_OUT_OF_MEMORY, u"Out of memory"},
        {57, u"Phone's registered network is not in QVR ISP database"},
        {58, u"Phone's registered country is not in QVR ISP database"},
        {60, u"Cannot get Network from Phone"},
        {61, u"Cannot determine your phone's SIM. Is the setting on assistant correct?"},
        {62, u"No IMSI recognition. Please check your PIN."},
        {63, u"SIM's network is not in QVR ISP database"},
        {64, u"SIM's country is not in QVR ISP database"},
        {65, u"Cannot get phone's roam status"},
        {66, u"Phone is roaming. Please change SIM settings on Assistant to your phone's SIM"},
        {67, u"Phone's SIM: %s is roaming locally with %s. If you experience problems adjust your current network"},
        {68, u"Your current network does not allow data-roaming with your SIM."},
        {69, u"No postive roaming records found.  Your settings will be set to the detected network"},
        {70, u"Your phone's network cannot be set from the PDA. Please set it manually"},
        {71, u"Your phone does not support any of the protocols on the selected network."},
        {72,
         u"Velmora has no data-roaming suggestions for your SIM in this country. Your PDA current network "
         u"settings have been adjusted."},
        {73, u"The connection database file cannot be opened (error %d)."},
        {74, u"The connection database file is damaged and was not imported."},
        {75, u"Cut"},
        {76, u"Copy"},
        {77, u"Paste"},
        {78, u"Select All"},
        {79, u"Undo"},
        {81, u"Getting Network Details..."},
        {83, u"Wrong PIN. Please verify and re-enter."},
        {84, u"Country field is empty"},
        {85, u"Please complete at least one page (GSM/HSCSD or GPRS)"},
        {86, u"New Network"},
        {87, u"New Country"},
        {92, u"DNS Values should be in the range of 1-255"},
    };
    // addString overwrites, so if an id were listed twice, the later text would win.
    for (const auto& s : kStrings) {
        table.addString(s.id, s.text);
    }
}

}  // namespace

ResourceTable& qvrResources() {
    // The initialiser runs once, and other threads wait until it is done, so no caller sees a
    // half-filled table. Code called from it must use the table it is given: calling
    // qvrResources() again from inside would re-enter the initialisation of the same static, which
    // is undefined. The table is not deleted and stays usable during process exit.
    static ResourceTable* table = [] {
        auto* t = new ResourceTable();
        addEnglishStrings(*t);
        // The table passed here already holds the English strings.
        AddStringCopies(*t);
        return t;
    }();
    return *table;
}
