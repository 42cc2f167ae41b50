#pragma once
// Process-wide tables of the user interface, compiled in as resources: the UI texts by key in
// Chinese ("ch") and English ("en"), style-sheet backgrounds, layout dimensions and page templates.
#include <QHash>
#include <QString>

class UISettings
{
public:
    using Table = QHash<QString, QString>;

    // Created on first use and deleted at process exit; never null. Main thread only.
    static UISettings *instance();

    void loadBackgrounds(const QString &path);
    void loadDimensions(const QString &path);
    // Fills the English table for exactly "en", the Chinese one for exactly "ch"; else loads nothing.
    void loadStrings(const QString &path, const QString &language);
    void setLanguage(const QString &language);

    // The key's text in the language (empty: the current one); no fallback to the other language.
    QString getString(const QString &key, const QString &language = QString()) const;
    QString getBackground(const QString &key) const;
    int getDimension(const QString &key, int defaultValue) const;
    // The built-in page ":/html/htmls/<name>.html", or an empty text.
    QString loadHtml(const QString &name) const;

    // Merges the members of a JSON object file into the table; a missing or malformed file
    // leaves the table as it was, a member that is not a string is stored as an empty text.
    static void loadJsonFile(const QString &path, Table &table);

private:
    UISettings() = default;

    Table backgrounds_;
    Table dimensions_;
    Table englishStrings_;
    Table chineseStrings_;
    QString language_;
};
