/*
 * Checks the name mapping, the lookup by ordinal and by name, and the module lookup beside an
 * anchor, using a small sample library that must lie in the test program's folder. The sample
 * answers 1 and 2 by ordinal and 7 by name, so a wrong entry shows in the returned value and not
 * just in a non-null pointer.
 */
#include "loader/Library.h"

#include <QCoreApplication>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(LoaderLibrary, AWindowsNameIsTheLibraryBesideTheProgram)
{
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(loader::libraryPath(QStringLiteral("agora_rtc_sdk.dll")), folder + QStringLiteral("/libagora_rtc_sdk.so"));
    // Only the suffix ignores case; the capital S has to survive.
    EXPECT_EQ(loader::libraryPath(QStringLiteral("Sample.DLL")), folder + QStringLiteral("/libSample.so"));
    EXPECT_EQ(loader::libraryPath(QStringLiteral("plain")), folder + QStringLiteral("/libplain.so"));
    // Either kind of slash is refused wherever it stands, and so is an empty name.
    for (const char *bad : {"../x.dll", "/usr/lib/x.dll", "sub\\x.dll", ""})
        EXPECT_TRUE(loader::libraryPath(QLatin1String(bad)).isEmpty()) << bad;
}

TEST(LoaderLibrary, ExportsAreFoundByOrdinalAndByName)
{
    loader::Library library(QStringLiteral("qor_loader_sample.dll"));
    ASSERT_TRUE(library.isLoaded()) << library.errorString().toStdString();
    using Fn = int (*)();
    ASSERT_NE(library.ordinal<Fn>(1), nullptr);
    EXPECT_EQ(library.ordinal<Fn>(1)(), 1);
    EXPECT_EQ(library.ordinal<Fn>(2)(), 2);
    // Outside the table: nothing, never a neighbour's entry.
    EXPECT_EQ(library.ordinal<Fn>(0), nullptr);
    // The sample's table holds two entries, so 3 is the first number past its end.
    EXPECT_EQ(library.ordinal<Fn>(3), nullptr);
    auto byName = reinterpret_cast<Fn>(library.resolve("sampleByName"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName(), 7);
    EXPECT_EQ(library.resolve("noSuchExport"), nullptr);
}

TEST(LoaderLibrary, AMissingLibraryIsAnErrorNotACrash)
{
    // Starts without a handle, so a failed load has to leave the object usable: lookups answer
    // null.
    loader::Library library;
    EXPECT_FALSE(library.load(QStringLiteral("no_such_library.dll")));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.errorString().isEmpty());
    EXPECT_EQ(library.resolve("anything"), nullptr);
    EXPECT_EQ(library.resolveOrdinal(1), nullptr);
}

TEST(LoaderLibrary, AModuleIsFoundBesideTheLibraryThatHoldsTheAnchor)
{
    // The sample sits beside this program; libc's folder is that of the anchor in libc.
    const void *here = reinterpret_cast<const void *>(&loader::libraryPath);
    using Fn = int (*)();
    auto byName = reinterpret_cast<Fn>(loader::moduleEntry(here, "libqor_loader_sample.so", "sampleByName", "test:"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName(), 7);
    // getpid lives in libc, so this anchor moves the search to libc's folder. The same sample
    // library that was found above must then be missed.
    const void *inLibc = reinterpret_cast<const void *>(&getpid);
    EXPECT_NE(loader::moduleEntry(inLibc, "libc.so.6", "getpid", "test:"), nullptr);
    EXPECT_EQ(loader::moduleEntry(inLibc, "libqor_loader_sample.so", "sampleByName", "test:"), nullptr);
    // A missing module or entry is nothing, logged.
    EXPECT_EQ(loader::moduleEntry(here, "libno_such_module.so", "entry", "test:"), nullptr);
    EXPECT_EQ(loader::moduleEntry(here, "libqor_loader_sample.so", "noSuchEntry", "test:"), nullptr);
}
