#include "platform/process/LibraryLoader.h"

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace {

int fakeAnswer() { return 42; }

TEST(LibraryLoader, LoadsByNameWithoutCaseAndFindsExports) {
    // One library under four spellings: two mixtures of case, a full device path and a name
    // without its extension.
    for (const char16_t* name :
         {u"QVR_DLL.dll", u"qvr_dll.DLL", u"\\Program Files\\Velmora\\QVR_DLL.dll", u"QVR_DLL"}) {
        auto library = plat::Library::load(name);
        ASSERT_TRUE(library) << "cannot load " << std::string(name, name + 3);
        EXPECT_NE(library->symbol("g_dwLastError"), nullptr);
    }
}

TEST(LibraryLoader, ReportsMissingLibrariesAndExports) {
    // Cleared first, so the code read below must come from the failed load.
    plat::setLastError(0);
    EXPECT_FALSE(plat::Library::load(u"NoSuchLibrary.dll"));
    EXPECT_EQ(plat::lastError(), plat::kErrModNotFound);
    EXPECT_FALSE(plat::Library::load(u""));

    auto library = plat::Library::load(u"QVR_DLL.dll");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->symbol("NoSuchExport"), nullptr);
    EXPECT_EQ(plat::lastError(), plat::kErrProcNotFound);
    library->release();
    EXPECT_FALSE(library->isLoaded());
    // This export is found while the library is loaded; after release the same lookup gives null.
    EXPECT_EQ(library->symbol("g_dwLastError"), nullptr);
}

TEST(LibraryLoader, ServesRegisteredStandIns) {
    // A name no library of the suite has, so that only the stand-in answers.
    plat::Library::registerFake(u"StandInAdmin.dll", {{"Answer", reinterpret_cast<void*>(&fakeAnswer)}});
    {
        auto library = plat::Library::load(u"standinadmin.dll");
        ASSERT_TRUE(library);
        // The address was registered as void* and carries no type, so the type named here must be
        // that of fakeAnswer for the call to be valid.
        auto answer = library->function<int (*)()>("Answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(library->symbol("Other"), nullptr);
        plat::Library moved = std::move(*library);
        EXPECT_FALSE(library->isLoaded());
        EXPECT_TRUE(moved.isLoaded());
    }
    plat::Library::clearFakes();
    EXPECT_FALSE(plat::Library::load(u"StandInAdmin.dll"));
}

}  // namespace
