#pragma once
// The UI texts by number, read from "Language/<name>" beside the program ("id=text" lines).
#include "mfc/CString.h"

#include <map>

namespace tessaly {

class CLanguageTable
{
public:
    explicit CLanguageTable(unsigned type = 1);

    unsigned language() const { return m_type; }
    // Switches and reloads when the type differs.
    void setLanguage(unsigned type);
    // Reloads the file of the current type; the texts stay when it cannot be opened.
    void load();
    // Empty when the number has no text.
    CString text(int id) const;
    // No file was read: the windows' routines that need texts do nothing.
    bool isEmpty() const { return m_texts.empty(); }
    // Forgets every text, as when no file could be read (load() reads them again).
    void clear() { m_texts.clear(); }

    // "SimpleChinese" for 1 and any unknown type; "English", "Japanese", "Korean", "German",
    // "French" for 2 to 6.
    static const wchar_t *fileName(unsigned type);

private:
    unsigned m_type;
    std::map<int, CString> m_texts;
};

} // namespace tessaly
