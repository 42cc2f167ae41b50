#include "TestSupport.h"
#include "win32/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_previous); }

    QTemporaryDir m_dir;
    QByteArray m_previous;
};

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Prod");

} // namespace

TEST_F(RegistryTest, ASetValueIsReadBackAndReplacesTheOldOne)
{
    QString value;
    ASSERT_TRUE(win32::RegSetValue(kKey, "DisplayVersion", "1.0.0.1"));
    ASSERT_TRUE(win32::RegQueryValue(kKey, "displayversion", value));
    EXPECT_EQ(value, "1.0.0.1");
    ASSERT_TRUE(win32::RegSetValue("HKLM\\Software\\Other", "A", "x"));
    ASSERT_TRUE(win32::RegSetValue(kKey, "DISPLAYVERSION", "2.0.0.0"));
    ASSERT_TRUE(win32::RegSetValue(kKey, "Publisher", "Maker"));
    ASSERT_TRUE(win32::RegQueryValue(kKey, "DisplayVersion", value));
    EXPECT_EQ(value, "2.0.0.0");
    ASSERT_TRUE(win32::RegQueryValue(kKey, "Publisher", value));
    EXPECT_EQ(value, "Maker");
    ASSERT_TRUE(win32::RegQueryValue("HKEY_LOCAL_MACHINE\\software\\other", "a", value));
    EXPECT_EQ(value, "x");
    const QByteArray file = qortest::readFile(win32::registryRootFile("HKLM"));
    EXPECT_EQ(file.count("DisplayVersion") + file.count("DISPLAYVERSION"), 1);
    EXPECT_FALSE(QFile::exists(win32::registryRootFile("HKLM") + ".tmp"));
}

TEST_F(RegistryTest, UnsafeNamesAndRootsAreRefused)
{
    struct Case { const char *key, *name, *value; } cases[] = {
        {"HKEY_../x", "n", "v"},
        {"NOTAROOT\\k", "n", "v"},
        {"HKCU\\k", "a=b", "v"},
        {"HKCU\\k", "n", "line\n[evil]"},
        {"HKCU\\k]\n[x", "n", "v"},
        {"HKCU\\k", "", "v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(win32::RegSetValue(c.key, c.name, c.value));
    }
    QString value;
    EXPECT_FALSE(win32::RegQueryValue("HKCU\\evil", "n", value));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoValue)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i)
                win32::RegSetValue("HKCU\\Software\\Many", QStringLiteral("v%1_%2").arg(t).arg(i), "1");
        });
    for (std::thread &w : writers)
        w.join();
    QString value;
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(win32::RegQueryValue("HKCU\\Software\\Many", QStringLiteral("v%1_%2").arg(t).arg(i), value));
}
