#pragma once
// Tests that look at UI texts give the language table texts of their own.
#include "app/CGlobalContext.h"
#include "app/CLanguageTable.h"
#include "common/Utilities.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QString>

#include <gtest/gtest.h>

// The UI texts of a language file of the test's own while it lives; the table is emptied and
// read from the language before it afterwards.
class UiTexts
{
public:
    explicit UiTexts(const QString &lines)
    {
        const QString folder = QString::fromStdWString(tessaly::getModuleDir()) + "Language";
        QDir().mkpath(folder);
        QFile file(folder + "/" + QString::fromWCharArray(tessaly::CLanguageTable::fileName(6)));
        // The lock the other test programs that write this file take: ctest runs them side by side.
        QLockFile lock(file.fileName() + ".lock");
        lock.lock();
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.toUtf8());
        file.close();
        m_previous = table().language();
        if (m_previous == 6)
            table().load();
        else
            table().setLanguage(6);
        file.remove();
    }
    ~UiTexts()
    {
        table().clear();
        table().setLanguage(m_previous);
        table().load();
    }

private:
    static tessaly::CLanguageTable &table() { return tessaly::CGlobalContext::instance()->languageTable(); }
    unsigned m_previous = 1;
};
