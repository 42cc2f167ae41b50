#pragma once
// What the dialog tests share: the client's UI texts loaded from the skin's language file (the
// table is read through a language of its own ("French") beside the test program and the file is
// removed at once, under the file's lock, so that other test programs there never see it), and
// the keys a dialog must not close on.
#include "app/CGlobalContext.h"
#include "common/Utilities.h"

#include "duilib/testing/SkinHarness.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace dialogtest {

// `overrides` ("850=...") replace the file's texts of their ids.
inline void loadUiTexts(const QStringList &overrides = {})
{
    const QString folder = QString::fromStdWString(tessaly::getModuleDir()) + "Language";
    QDir().mkpath(folder);
    const QString file = folder + "/" + QString::fromWCharArray(tessaly::CLanguageTable::fileName(6));
    // The lock the other test programs that write this file take: ctest runs them side by side.
    QLockFile lock(file + ".lock");
    lock.lock();
    QFile::remove(file);
    QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Language/SimpleChinese"), file);
    if (!overrides.isEmpty()) {
        QFile out(file);
        out.setPermissions(out.permissions() | QFileDevice::WriteOwner);
        EXPECT_TRUE(out.open(QIODevice::Append));
        out.write(("\n" + overrides.join('\n') + "\n").toUtf8());
    }
    tessaly::CLanguageTable &table = tessaly::CGlobalContext::instance()->languageTable();
    if (table.language() == 6)
        table.load();
    else
        table.setLanguage(6);
    QFile::remove(file);
}

// Escape, then Enter, each pressed on the focused window and handled: the key after which the
// window was gone, or 0 when it stayed.
inline WPARAM keyThatCloses(HWND hwnd)
{
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        ::SetFocus(hwnd);
        duitest::key(hwnd, UINT(key));
        duitest::settle();
        if (!::IsWindow(hwnd))
            return key;
    }
    return 0;
}

// A skin tag and the class of the control a window's factory makes for it.
struct TagAndClass
{
    const wchar_t *tag;
    const wchar_t *control;
};

// Each tag makes its class through the window's `CreateControl`, and a kit tag it leaves to the
// kit ("Label") makes nothing.
template <class Factory>
void expectFactoryMakes(Factory &factory, std::initializer_list<TagAndClass> cases)
{
    for (const TagAndClass &c : cases) {
        std::unique_ptr<DuiLib::CControlUI> made(factory.CreateControl(c.tag));
        ASSERT_NE(made, nullptr) << QString::fromWCharArray(c.tag).toStdString();
        EXPECT_EQ(DuiLib::CDuiString(made->GetClass()), DuiLib::CDuiString(c.control))
            << QString::fromWCharArray(c.tag).toStdString();
    }
    EXPECT_EQ(factory.CreateControl(L"Label"), nullptr);
}

} // namespace dialogtest
