#include "CLauncherTexts.h"

#include "LauncherUtils.h"

#include <QFile>
#include <QString>

namespace corvina {

std::wstring CLauncherTexts::languageName(int language)
{
    switch (language) {
    case 2: return L"English";
    case 3: return L"Japanese";
    case 4: return L"Korean";
    case 5: return L"German";
    case 6: return L"French";
    default: return L"SimpleChinese";
    }
}

void CLauncherTexts::load()
{
    QFile file(QString::fromStdWString(moduleFolder() + L"Language/KV_" + languageName(m_language)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_texts.clear();
    bool first = true;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // Only a read error gives nothing before the end; it would never move on.
        if (bytes.isEmpty())
            break;
        // A byte-order mark opens a UTF-8 file written on Windows; a text reader skips it.
        if (first && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        first = false;
        // Read in pieces of 255 characters at most; a piece without "=" is ignored.
        const QString line = QString::fromUtf8(bytes);
        for (int start = 0; start < line.size(); start += 255) {
            const QString piece = line.mid(start, 255);
            const int equals = piece.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            bool ok = false;
            int id = piece.left(equals).trimmed().toInt(&ok);
            if (!ok)
                id = 0;
            m_texts[id] = piece.mid(equals + 1).trimmed().toStdWString();
        }
    }
}

std::wstring CLauncherTexts::text(int id) const
{
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? std::wstring() : it->second;
}

} // namespace corvina
