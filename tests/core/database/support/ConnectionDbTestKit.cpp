/*
 * Prepares input for connection database tests and turns the state that results into text. A
 * description becomes file bytes in palmFileFrom, putDeviceFile places such bytes on the device,
 * and the two dump functions print the database and the settings in a fixed order, so a test can
 * compare strings taken before and after an operation. The install helpers write the registry
 * state an import expects. actAsImportingProgram replaces process-wide hooks, which stay replaced
 * until the test puts them back.
 */
#include "tests/core/database/support/ConnectionDbTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/RecordAccess.h"
#include "core/services/DecString.h"
#include "core/services/InstallerSwitches.h"
#include "platform/fs/File.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"
#include "tools/pdbbuild/DescriptionParser.h"

namespace velmora::test {

std::string readFixture(const std::string& relative) {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    std::string path = std::string(source ? source : ".") + "/tests/fixtures/" + relative;
    std::ifstream in(path, std::ios::binary);
    // ASSERT_TRUE needs a void function, so a missing fixture is recorded as a failure and the
    // caller goes on with an empty string.
    EXPECT_TRUE(in.good()) << "missing fixture " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> palmFileFrom(std::string_view description) {
    pdbbuild::ConnectionDatabaseBuilder builder;
    std::string error;
    // The copy into std::string supplies the terminator that a string_view need not have.
    // DecString receives a C string, so text after an embedded NUL would be cut off.
    auto scramble = [](std::string_view plain) {
        Decrypt::DecString text(std::string(plain).c_str());
        return std::string(text.getEString());
    };
    EXPECT_TRUE(pdbbuild::buildFromDescription(description, scramble, builder, error)) << error;
    return builder.build();
}

void putDeviceFile(const std::u16string& devicePath, const std::vector<uint8_t>& bytes) {
    // The search starts at 1 to step over the leading backslash. For \A\B\c.pdb it creates \A and
    // then \A\B; the part after the last backslash is the file name and gets no folder.
    for (size_t at = devicePath.find(u'\\', 1); at != std::u16string::npos; at = devicePath.find(u'\\', at + 1)) {
        plat::createDirectory(devicePath.substr(0, at));
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(plat::writeWholeFile(devicePath, bytes.data(), bytes.size()));
}

std::string dumpConnectionDatabase() {
    std::ostringstream out;
    CQVRDatabase db;
    for (DWORD k = 0; k < kConnElemCount; ++k) {
        auto kind = static_cast<CONN_ELEM>(k);
        WORD count = db.GetRecordCount(kind);
        out << "kind " << k << " version " << db.GetVersion(kind) << " count " << count << "\n";
        // kCountUnavailable is a marker, not a number of records; without this check the loop
        // below would use it as its limit.
        if (count == CQVRDatabase::kCountUnavailable) {
            continue;
        }
        for (WORD i = 0; i < count; ++i) {
            auto fields = readRecordAt(db, kind, i, false);
            // An unreadable record still gets a line, so the records after it keep their place in
            // the dump.
            if (!fields) {
                out << "  unreadable\n";
                continue;
            }
            out << " ";
            for (const auto& p : *fields) {
                out << " " << p.id << "=";
                // The quotes keep an empty text visible and tell a text from a number: 5="1"
                // against 5=1.
                if (p.type == plat::PropType::String) {
                    out << '"' << plat::wideToUtf8(p.text) << '"';
                } else {
                    out << p.integer;
                }
            }
            out << "\n";
        }
    }
    return out.str();
}

std::string dumpImportedSettings() {
    std::ostringstream out;
    CURRENT_SELECTION selection{};
    // Operands of chained << are evaluated from left to right since C++17, so the read fills the
    // struct before its fields are printed. The result comes first, which tells a failed read from
    // one that found zeros. The vpn, security and wins lines work the same way.
    out << "selection " << ReadCurrentSelection(&selection) << " " << selection.ISPId << " " << selection.PHONEId << " "
        << selection.CONN_TYPEId << " " << selection.COUNTRYId << " " << selection.SIMId << " " << selection.PROTOCOLId
        << " " << selection.AUTODETECT << " " << selection.PhoneNetwork << "\n";
    VPN_CONFIG vpn{};
    out << "vpn " << GetVPNConfig(&vpn) << " " << vpn.Active << " " << plat::wideToUtf8(vpn.VPNhost) << " "
        << plat::wideToUtf8(vpn.VPNusername) << " " << plat::wideToUtf8(vpn.VPNpassword) << "\n";
    SECURITY_CONFIG security{};
    // The four flags are printed without spaces: 1, 0, 1, 0 appears as 1010 after the result.
    out << "security " << GetSecurityConfig(&security) << " " << security.Active << security.ReqEncryption
        << security.ReqMEncryption << security.ReqDEncryption << "\n";
    WINS_CONFIG wins{};
    out << "wins " << GetWINSConfig(&wins) << " " << plat::wideToUtf8(wins.WINSp) << " " << plat::wideToUtf8(wins.WINSs)
        << "\n";
    out << "level " << GetUserLevel() << "\n";
    WCHAR host[128] = {};
    WORD port = 0;
    LONG hostResult = getServerHostPort(host, 128, &port);
    out << "proxy " << hostResult << " " << plat::wideToUtf8(host) << ":" << port << "\n";
    return out.str();
}

void installSelection(const CURRENT_SELECTION& selection) { ASSERT_TRUE(WriteCurrentSelection(&selection)); }

void installBrowserSettingsKey() {
    ASSERT_TRUE(plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit"));
}

plat::ui::MessageBoxResponder actAsImportingProgram() {
    // The replacement ignores its arguments and returns 0, so no dial-up entry is built. A builder
    // set earlier is not handed back to the caller, unlike the message box responder.
    setDialUpEntryBuilder(
        [](const CONN_TYPE*, ISP*, PHONE*, COUNTRY*, PROTOCOL*, BOOL, const WCHAR*) -> DWORD { return 0; });
    return plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest&) { return plat::ui::IDOK; });
}

}  // namespace velmora::test
