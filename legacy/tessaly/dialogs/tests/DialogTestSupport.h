#pragma once
// What the dialog tests share: the client's UI texts loaded from the skin's language file. The
// table is read through a language of its own ("French") beside the test program and the file is
// removed at once, so that other test programs there never see it.
#include "app/CGlobalContext.h"
#include "common/Utilities.h"

#include <QDir>
#include <QFile>

namespace dialogtest {

inline void loadUiTexts()
{
    const QString folder = QString::fromStdWString(tessaly::getModuleDir()) + "Language";
    QDir().mkpath(folder);
    const QString file = folder + "/" + QString::fromWCharArray(tessaly::CLanguageTable::fileName(6));
    QFile::remove(file);
    QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Language/SimpleChinese"), file);
    tessaly::CLanguageTable &table = tessaly::CGlobalContext::instance()->languageTable();
    if (table.language() == 6)
        table.load();
    else
        table.setLanguage(6);
    QFile::remove(file);
}

} // namespace dialogtest
