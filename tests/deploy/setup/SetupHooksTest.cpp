// The CAB installer's hooks, loaded by name as the installer loads them: the
// install mark, and uninstalling removing exactly the suite's databases and
// registry keys.

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "deploy/setup/SetupHooks.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/LibraryLoader.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

// Each pointer takes its type from the declaration in SetupHooks.h, so a changed signature there
// changes the pointer and shows up as a compile error in the calls below.
struct Hooks {
    decltype(&::Install_Init) Install_Init = nullptr;
    decltype(&::Install_Exit) Install_Exit = nullptr;
    decltype(&::Uninstall_Init) Uninstall_Init = nullptr;
    decltype(&::Uninstall_Exit) Uninstall_Exit = nullptr;
};

// F is deduced from the slot, so the cast follows the member's declared type. A missing export is
// reported by name, but ASSERT_NE leaves only this function: SetUp goes on to the next bind.
template <typename F>
void bind(const plat::Library& library, F*& slot, const char* name) {
    slot = reinterpret_cast<F*>(library.symbol(name));
    ASSERT_NE(slot, nullptr) << name;
}

// The names are sorted so that the tests can compare whole vectors whatever order the enumeration
// has. The order is by code unit, with capitals before small letters: "Notes.Db", then the "QVR_"
// names, then "velmora.cache.old". Expected lists must be written in that order.
std::vector<std::u16string> databaseNames() {
    std::vector<std::u16string> names;
    for (const plat::DatabaseInfo& info : plat::PropertyDatabase::enumerate()) {
        names.push_back(info.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool keyExists(plat::Hive hive, const char16_t* path) { return plat::RegistryKey::open(hive, path).has_value(); }

class SetupHooksTest : public DeviceTest {
protected:
    void SetUp() override {
        library_ = plat::Library::load(u"\\Windows\\QVRSETUP.DLL");
        ASSERT_TRUE(library_);
        bind(*library_, hooks.Install_Init, "Install_Init");
        bind(*library_, hooks.Install_Exit, "Install_Exit");
        bind(*library_, hooks.Uninstall_Init, "Uninstall_Init");
        bind(*library_, hooks.Uninstall_Exit, "Uninstall_Exit");
    }
    // The pointers in hooks lead into this library and must not be called once it is released.
    void TearDown() override { library_.reset(); }

    Hooks hooks;

private:
    std::optional<plat::Library> library_;
};

TEST_F(SetupHooksTest, InstallingMarksTheRegistryAndKeepsOtherValues) {
    EXPECT_EQ(hooks.Install_Init(nullptr, TRUE, FALSE, u"\\Program Files\\Velmora"), 0u);
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, u"Software\\Velmora");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->getDword(u"InstallLock"), 1u);

    // Setting the mark back to 0 proves that the second call writes it again. The extra value
    // would be lost if the hook recreated the key instead of opening it.
    key->setDword(u"InstallLock", 0);
    key->setString(u"Owner", u"kept");
    EXPECT_EQ(hooks.Install_Init(nullptr, TRUE, TRUE, u"\\Program Files\\Velmora"), 0u);
    EXPECT_EQ(key->getDword(u"InstallLock"), 1u);
    EXPECT_EQ(key->getString(u"Owner"), u"kept");

    // These two hooks report success and leave the key alone; removing it is the work of
    // Uninstall_Exit.
    EXPECT_EQ(hooks.Install_Exit(nullptr, u"\\Program Files\\Velmora", 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(hooks.Uninstall_Init(nullptr, u"\\Program Files\\Velmora"), 0u);
    EXPECT_TRUE(keyExists(plat::Hive::CurrentUser, u"Software\\Velmora"));
}

TEST_F(SetupHooksTest, UninstallingRemovesExactlyTheSuitesDatabasesAndKeys) {
    CQVRDatabase db;
    // This creates the four "QVR_" databases that the expected list still holds after
    // uninstalling.
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    // The four names beginning with "Velmora." must go. "velmora.cache.old" differs from that
    // prefix in case and has to survive, as does the unrelated "Notes.Db".
    for (const char16_t* name : {u"Velmora.Cache", u"Velmora.History", u"Velmora.Offline", u"Velmora.Store",
                                 u"Notes.Db", u"velmora.cache.old"}) {
        ASSERT_NE(plat::PropertyDatabase::create(name, 0, {}), 0u);
    }
    // The nested keys show that removal takes a whole tree. "Velmora Tools" starts with the same
    // word as a removed key, so matching by prefix would wrongly delete it.
    ASSERT_TRUE(plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit"));
    ASSERT_TRUE(plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection"));
    ASSERT_TRUE(plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora Tools"));
    ASSERT_TRUE(plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Other"));

    EXPECT_EQ(hooks.Uninstall_Exit(nullptr), 0u);

    std::vector<std::u16string> expected = {u"Notes.Db",       u"QVR_ACCESS_DB",       u"QVR_APP_DB",
                                            u"QVR_DISABLE_DB", u"QVR_PROXY_SERVER_DB", u"velmora.cache.old"};
    EXPECT_EQ(databaseNames(), expected);
    EXPECT_FALSE(keyExists(plat::Hive::CurrentUser, u"Software\\Velmora"));
    EXPECT_FALSE(keyExists(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora"));
    EXPECT_TRUE(keyExists(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora Tools"));
    EXPECT_TRUE(keyExists(plat::Hive::CurrentUser, u"Software\\Other"));
}

TEST_F(SetupHooksTest, UninstallingWithoutBrowserDatabasesOrKeysRemovesWhatIsThere) {
    CQVRDatabase db;
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    EXPECT_EQ(hooks.Uninstall_Exit(nullptr), 0u);
    std::vector<std::u16string> expected = {u"QVR_ACCESS_DB", u"QVR_APP_DB", u"QVR_DISABLE_DB", u"QVR_PROXY_SERVER_DB"};
    EXPECT_EQ(databaseNames(), expected);
    // Nothing left to remove: still done.
    EXPECT_EQ(hooks.Uninstall_Exit(nullptr), 0u);
    EXPECT_EQ(databaseNames(), expected);
}

}  // namespace
