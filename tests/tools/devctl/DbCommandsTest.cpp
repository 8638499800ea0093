/*
 * Checks how devctl prints property databases and what its database commands report and return.
 * The first test calls the text functions directly; the others prepare a store in this process
 * through PropertyDatabase, then run the real devctl program through a shell on the same device
 * root and search its output. Both processes therefore meet only in the files below that root. The
 * exit codes expected here are 0 for success, 1 for a command that could not do its work and 2 for
 * a missing argument.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/objectstore/PropertyDatabase.h"
#include "tests/support/DeviceFixture.h"
#include "tools/devctl/DatabaseText.h"

using namespace plat;

namespace {

// Small ids such as 311 are expected in decimal and those from 0x8700 up in hexadecimal.
// 4000000000 is beyond the signed 32-bit range, so it shows that UI4 prints unsigned. In the text
// case a quote and a backslash each gain a backslash, the newline becomes \x0a, and the accented
// letter stays as its two UTF-8 bytes.
TEST(DevctlDatabaseText, Properties) {
    FILETIME ft;
    ft.dwHighDateTime = 0x01d2c3b4;
    ft.dwLowDateTime = 0xa5968778;
    Property i2;
    i2.id = 12;
    i2.type = PropType::I2;
    i2.integer = -3;
    struct Case {
        Property property;
        const char* expected;
    } cases[] = {
        {Property::ofU32(311, 4000000000u), "311:UI4=4000000000"},
        {Property::ofI32(0x8702, -12), "0x8702:I4=-12"},
        {i2, "12:I2=-3"},
        {Property::ofU16(0x8700, 7), "0x8700:UI2=7"},
        {Property::ofFileTime(0x8701, ft), "0x8701:FILETIME=0x01d2c3b4a5968778"},
        {Property::ofText(301, u"Caf\u00e9 \"X\"\n\\"), "301:STRING=\"Caf\xc3\xa9 \\\"X\\\"\\x0a\\\\\""},
        {Property::ofBlob(0x8705, {0x00, 0x1a, 0xff}), "0x8705:BLOB=00 1a ff"},
        {Property::ofBlob(1, {}), "1:BLOB="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(devctl::describeProperty(c.property), c.expected);
    }
    // The flags in the two sort orders differ, so each word is seen both present and absent: the
    // first prints "desc unknown-first" and the second only "nocase".
    EXPECT_EQ(devctl::describeSortOrder({0x8701, PropType::FileTime, true, false, true}),
              "0x8701 FILETIME desc unknown-first");
    EXPECT_EQ(devctl::describeSortOrder({501, PropType::String, false, true, false}), "501 STRING nocase");
}

class DevctlDatabaseTest : public velmora::test::DeviceTest {
protected:
    // Runs devctl on this test's device root; returns its exit code and output.
    int devctl(const std::string& args, std::string& output) {
        const char* bin = std::getenv("VELMORA_BIN_DIR");
        // The variable is set for this one command only, not in the test process. `args` goes to
        // the shell as it stands, so callers put single quotes around paths with backslashes.
        // Error messages join the output through 2>&1.
        std::string command = "VELMORA_DEVICE='" + device.path().string() + "' '" +
                              (bin ? std::string(bin) : std::string(".")) + "/devctl' " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return -1;
        }
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            // Output is appended, so each run needs a fresh string if a search is not to match an
            // earlier run's text.
            output.append(buffer, n);
        }
        int status = ::pclose(pipe);
        // A command that ended by a signal gives -1, the same as a pipe that could not be opened,
        // so it matches none of the expected exit codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DevctlDatabaseTest, ListAndDump) {
    ASSERT_NE(PropertyDatabase::create(u"QVR_ISP_DB", 3, {SortOrder{311, PropType::UI4}}), 0u);
    auto db = PropertyDatabase::open(u"QVR_ISP_DB");
    ASSERT_TRUE(db);
    // Beta is written first but has the higher value in 311, the sort property. The dump must list
    // Alpha as [0], which an order of writing would not give.
    ObjectId second = db->write(0, {Property::ofText(301, u"Beta"), Property::ofU32(311, 2)});
    ObjectId first = db->write(0, {Property::ofText(301, u"Alpha"), Property::ofU32(311, 1)});

    std::string list;
    ASSERT_EQ(devctl("db-list", list), 0) << list;
    EXPECT_NE(list.find("QVR_ISP_DB"), std::string::npos) << list;
    EXPECT_NE(list.find("type 3 "), std::string::npos) << list;
    EXPECT_NE(list.find("records 2 "), std::string::npos) << list;
    EXPECT_NE(list.find("311 UI4"), std::string::npos) << list;

    std::string dump;
    // The name is given in lower case, while the expected heading has the case it was created
    // with.
    ASSERT_EQ(devctl("db-dump qvr_isp_db", dump), 0) << dump;
    std::string expected = "QVR_ISP_DB: object id " + std::to_string(db->oid()) + ", type 3, 2 records\n" + "[0] oid " +
                           std::to_string(first) + "\n  301:STRING=\"Alpha\"\n  311:UI4=1\n" + "[1] oid " +
                           std::to_string(second) + "\n  301:STRING=\"Beta\"\n  311:UI4=2\n";
    EXPECT_EQ(dump, expected);

    std::string missing;
    EXPECT_EQ(devctl("db-dump NOPE", missing), 1);
    EXPECT_NE(missing.find("error 2"), std::string::npos) << missing;
    std::string noVolume;
    // This volume was never mounted, so listing it has to fail rather than give an empty list.
    EXPECT_EQ(devctl("db-list '\\no.cdb'", noVolume), 1);
    std::string usage;
    EXPECT_EQ(devctl("db-dump", usage), 2);
}

TEST_F(DevctlDatabaseTest, Volume) {
    VolumeId volume = mountVolume(u"\\velmora.cdb");
    ASSERT_NE(volume, 0u);
    ASSERT_NE(PropertyDatabase::create(u"Velmora.Offline", 1, {}, volume), 0u);
    std::string list;
    ASSERT_EQ(devctl("db-list '\\velmora.cdb'", list), 0) << list;
    EXPECT_NE(list.find("Velmora.Offline"), std::string::npos) << list;
    EXPECT_NE(list.find("(object id)"), std::string::npos) << list;
    // Without a volume argument the list covers the object store alone, so a database on the
    // mounted volume must not appear in it.
    std::string objectStore;
    ASSERT_EQ(devctl("db-list", objectStore), 0);
    EXPECT_EQ(objectStore.find("Velmora.Offline"), std::string::npos) << objectStore;
}

}  // namespace

namespace {

// `conndb show` while another process holds an import's write transaction
// answers at once from the committed data; a store that cannot be read is
// an error with a non-zero status, a database that does not exist is not.
TEST_F(DevctlDatabaseTest, ConnDbShowReadsCommittedDataBesideAWriter) {
    std::string created;
    ASSERT_EQ(devctl("conndb create 4", created), 0) << created;
    {
        // The transaction stays open until the end of this block, and devctl runs as a second
        // process meanwhile. Nothing in the block commits it.
        Transaction importing;
        ASSERT_TRUE(importing.isOpen());
        auto isp = PropertyDatabase::open(u"QVR_ISP_DB");
        ASSERT_TRUE(isp);
        ASSERT_NE(isp->write(0, {Property::ofU32(311, 77), Property::ofText(301, u"Uncommitted")}), 0u);
        // The removal belongs to the open transaction too, so devctl must still show the phone
        // database with version 4, and not as missing.
        ASSERT_TRUE(PropertyDatabase::removeByName(u"QVR_PHONE_DB"));

        std::string shown;
        EXPECT_EQ(devctl("conndb show", shown), 0) << shown;
        EXPECT_NE(shown.find("ISP (QVR_ISP_DB, version 4): 0 records"), std::string::npos) << shown;
        EXPECT_NE(shown.find("PHONE (QVR_PHONE_DB, version 4): 0 records"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Uncommitted"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("missing"), std::string::npos) << shown;
    }
    // Made outside the transaction, this removal is visible to the next devctl run, which reports
    // the database as missing and still exits with 0.
    ASSERT_TRUE(PropertyDatabase::removeByName(u"QVR_APP_DB"));
    std::string shown;
    EXPECT_EQ(devctl("conndb show app", shown), 0) << shown;
    EXPECT_NE(shown.find("APP (QVR_APP_DB): missing"), std::string::npos) << shown;

    // Another program's file where the store should be.
    std::error_code ec;
    // The whole folder goes, so that nothing of the real store remains beside the file put in its
    // place.
    std::filesystem::remove_all(device.path() / "system", ec);
    std::filesystem::create_directories(device.path() / "system");
    {
        std::FILE* f = std::fopen((device.path() / "system" / "objectstore.db").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a database, not at all; just text long enough to be read as a header by anything", f);
        std::fclose(f);
    }
    std::string failed;
    EXPECT_EQ(devctl("conndb show isp", failed), 1) << failed;
    EXPECT_NE(failed.find("cannot be read"), std::string::npos) << failed;
}

// A failed import or export says why.
TEST_F(DevctlDatabaseTest, FailuresNameTheirCause) {
    std::string out;
    ASSERT_EQ(devctl("conndb create", out), 0) << out;
    // The device path "\My Documents" is this folder below files(). The one bad file serves both
    // importers, whereas "none.pdb" and "No Folder" are never made, so each case fails for its own
    // reason.
    std::filesystem::create_directories(device.files() / "My Documents");
    std::FILE* damaged = std::fopen((device.files() / "My Documents" / "x.pdb").c_str(), "wb");
    ASSERT_NE(damaged, nullptr);
    std::fputs("not a Palm database, not an export file either", damaged);
    std::fclose(damaged);
    struct Case {
        const char* args;
        const char* cause;
    } cases[] = {
        {"pdb-import '\\My Documents\\x.pdb'", "damaged"},
        {"pdb-import '\\My Documents\\none.pdb'", "not there"},
        {"flat-import '\\My Documents\\x.pdb'", "damaged"},
        {"flat-export '\\No Folder\\x.dat'", "folder is not there"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(devctl(c.args, output), 1) << c.args;
        // Only a fragment of the message is compared, so its wording may change around the cause.
        EXPECT_NE(output.find(c.cause), std::string::npos) << c.args << ": " << output;
    }
}

}  // namespace
