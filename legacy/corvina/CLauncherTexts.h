#pragma once
// The launcher's numbered UI texts, read from "Language/KV_<name>" beside the program: lines of
// "id = text" in UTF-8.
#include <map>
#include <string>

namespace corvina {

class CLauncherTexts
{
public:
    explicit CLauncherTexts(int language = 1) : m_language(language) {}

    // The file name part of a language number: 1 and every unknown number "SimpleChinese".
    static std::wstring languageName(int language);
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }
    // (Re)loads the current language's file; an unreadable file leaves the table as it was.
    void load();
    // Empty when the id is missing.
    std::wstring text(int id) const;
    bool isEmpty() const { return m_texts.empty(); }

private:
    int m_language;
    std::map<int, std::wstring> m_texts;
};

} // namespace corvina
