/*
 * Keeps the UI texts of one language in a map and answers lookups from it. Construction and a
 * change of type both go through load(), which picks the file by m_type and replaces the whole
 * map. Lookups never touch the disk.
 */
#include "CLanguageTable.h"

#include "common/Utilities.h"

#include <QFile>
#include <QTextStream>

#include <cwchar>

namespace tessaly {

CLanguageTable::CLanguageTable(unsigned type) : m_type(type)
{
    load();
}

const wchar_t *CLanguageTable::fileName(unsigned type)
{
    switch (type) {
    case 2: return L"English";
    case 3: return L"Japanese";
    case 4: return L"Korean";
    case 5: return L"German";
    case 6: return L"French";
    default: return L"SimpleChinese";
    }
}

void CLanguageTable::setLanguage(unsigned type)
{
    if (type == m_type)
        return;
    // Must be set before load(), which builds the file name from it.
    m_type = type;
    load();
}

void CLanguageTable::load()
{
    QFile file(QString::fromStdWString(getModuleDir() + L"Language/" + fileName(m_type)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Cleared only once the file is open, and before reading, so no text of the former language
    // remains among the new ones.
    m_texts.clear();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        if (line.endsWith('\r'))
            line.chop(1);
        // A long line is read in pieces of 255 characters, as the original reader does.
        for (int at = 0; at < line.size() || (at == 0 && line.isEmpty()); at += 255) {
            const QString piece = line.mid(at, 255);
            const int equals = piece.indexOf('=');
            if (equals >= 0) {
                // The id reads as its leading decimal number, as _wtoi reads it.
                const int id = int(std::wcstol(piece.left(equals).trimmed().toStdWString().c_str(), nullptr, 10));
                // A later line with the same id replaces the earlier one: "1 = One" and then
                // "1=Uno" leaves "Uno".
                m_texts[id] = CString(piece.mid(equals + 1).trimmed());
            }
            if (line.isEmpty())
                break;
        }
    }
}

CString CLanguageTable::text(int id) const
{
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? CString() : found->second;
}

} // namespace tessaly
