#pragma once
// Process-wide reader of style-sheet files: the settings dialog, its pages, the device help tip,
// the device test frames and combo boxes read their style sheets through it, afresh each time
// they are shown. Created on first use under a mutex; deleted at process exit.
#include <QString>

class StyleSheetReader
{
public:
    static StyleSheetReader *instance();

    // The file (a Qt resource path such as ":/qss/scripts/setupdlg.qss") decoded as UTF-8;
    // empty, with a logged warning, when it cannot be opened.
    QString readFile(const QString &path) const;

private:
    // Holds no state: every read opens its file afresh, so there is nothing to keep between calls.
    StyleSheetReader() = default;
};

// The older name of the same reader, kept for the device views that read through it.
class QssLoader
{
public:
    // Process-wide, created on first use (thread-safe) and destroyed at process exit.
    static QssLoader *instance();

    QString readQss(const QString &path) const { return StyleSheetReader::instance()->readFile(path); }

private:
    QssLoader() = default;
};
