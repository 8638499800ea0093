#include "adapters/util/PmailFolders.h"

#include <optional>
#include <string>

#include "platform/objectstore/PropertyDatabase.h"
#include "platform/ui/MessageBox.h"

using plat::Property;
using plat::PropertyDatabase;

namespace qvrutil {

namespace {

constexpr uint16_t kPropAccountName = 0x3001;
constexpr uint16_t kPropAddress = 0x3003;
constexpr uint16_t kPropUserId = 0x3A00;
constexpr uint16_t kPropType = 0x8302;
constexpr uint16_t kPropPassword = 0x8304;
constexpr uint16_t kPropIncoming = 0x830C;
constexpr uint16_t kPropSmtp = 0x830D;
constexpr size_t kPasswordLengthOffset = 88;

std::optional<PropertyDatabase> openPmailFolders() {
    auto db = PropertyDatabase::open(u"pmailFolders");
    if (!db)
        plat::ui::messageBox(u"DB Open Failed !", u"Debug", plat::ui::MB_OK);
    return db;
}

const Property* findProperty(const std::vector<Property>& props, uint16_t id) {
    for (const Property& prop : props)
        if (prop.id == id && !prop.missing)
            return &prop;
    return nullptr;
}

// Moves the cursor to the first record named `account`; its properties, or nullopt.
std::optional<std::vector<Property>> seekAccount(PropertyDatabase& db, std::u16string_view account) {
    for (auto oid = db.seek(plat::SeekType::Beginning, 0); oid; oid = db.seek(plat::SeekType::Current, 1)) {
        auto props = db.read();
        if (!props)
            continue;
        const Property* name = findProperty(*props, kPropAccountName);
        if (name && name->type == plat::PropType::String && name->text == account)
            return props;
    }
    return std::nullopt;
}

void takeText(const std::vector<Property>& props, uint16_t id, std::u16string* field) {
    if (const Property* prop = findProperty(props, id); prop && prop->type == plat::PropType::String)
        *field = prop->text;
}

}  // namespace

void ReadPmailAccount(std::u16string_view account, EMailInfo* info) {
    auto db = openPmailFolders();
    if (!db)
        return;
    auto props = seekAccount(*db, account);
    if (!props)
        return;
    if (const Property* address = findProperty(*props, kPropAddress);
        address && address->type == plat::PropType::String) {
        const size_t open = address->text.find(u'<');
        const size_t close = address->text.find(u'>');
        if (open != std::u16string::npos && close != std::u16string::npos && close > open)
            info->emailAddress = address->text.substr(open + 1, close - open - 1);
    }
    takeText(*props, kPropUserId, &info->userId);
    if (const Property* password = findProperty(*props, kPropPassword);
        password && password->type == plat::PropType::Blob && !password->blob.empty()) {
        const int lengthByte =
            password->blob.size() > kPasswordLengthOffset ? password->blob[kPasswordLengthOffset] : 0;
        const int chars = (lengthByte - 2) / 2;
        if (lengthByte != 0 && chars != 0) {
            info->savePassword = 1;
            info->password = u"dummy";
        } else {
            info->savePassword = 0;
        }
    }
    if (const Property* type = findProperty(*props, kPropType); type && type->type == plat::PropType::String)
        info->type = type->text == u"POP3" ? 1 : 0;
    takeText(*props, kPropIncoming, &info->incomingServer);
    takeText(*props, kPropSmtp, &info->smtpServer);
}

void ModifyPmailAccount(std::u16string_view account, std::u16string_view incoming, std::u16string_view userId,
                        std::u16string_view smtp, std::u16string_view email, int type) {
    auto db = openPmailFolders();
    if (!db)
        return;
    if (!seekAccount(*db, account))
        return;
    const std::u16string address = std::u16string(account) + u" <" + std::u16string(email) + u">";
    db->write(db->current(), {
                                 Property::ofText(kPropAddress, address),
                                 Property::ofText(kPropUserId, std::u16string(userId)),
                                 Property::ofText(kPropType, type == 1 ? u"POP3" : u"IMAP4"),
                                 Property::ofText(kPropIncoming, std::u16string(incoming)),
                                 Property::ofText(kPropSmtp, std::u16string(smtp)),
                             });
}

}  // namespace qvrutil
