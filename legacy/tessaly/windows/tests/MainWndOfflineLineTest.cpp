// A lost link says so in the chat in each shipped language, and says nothing without a table.
#include "MainWndTestSupport.h"

#include "duilib/UIRichEdit.h"

#include <QTextEdit>

using namespace tessaly;
using namespace mainwndtest;

namespace {

// The texts of a language file shipped with the program.
std::map<int, QString> shippedTexts(const QString &name)
{
    std::map<int, QString> texts;
    QFile file(QStringLiteral(TESSALY_SKIN_DIR "/Language/") + name);
    // An unreadable file gives an empty map, which the test's check for text 42 reports.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        const int equals = line.indexOf(QLatin1Char('='));
        bool number = false;
        // Without an equals sign the index is -1 and left() returns the whole line, so a bare "42"
        // would parse as a number; the test for equals > 0 keeps it out.
        const int id = line.left(equals).toInt(&number);
        if (equals > 0 && number)
            texts[id] = line.mid(equals + 1);
    }
    return texts;
}

using MainWndOfflineLineTest = MainWndFixture;

} // namespace

TEST_F(MainWndOfflineLineTest, ALostLinkShowsTheOfflineLineOfEachShippedLanguage)
{
    // The empty name is the case without texts: the language file is then written with no lines.
    for (const QString name : {QStringLiteral("SimpleChinese"), QStringLiteral("English"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const std::map<int, QString> texts = name.isEmpty() ? std::map<int, QString>() : shippedTexts(name);
        if (!name.isEmpty()) {
            ASSERT_TRUE(texts.count(42)) << "the file has the offline line";
            ASSERT_FALSE(texts.at(42).isEmpty());
        }
        {
            // Lives in an inner block so that its destructor removes the file and sets language 1
            // before TearDown drops the context.
            LanguageFile language(texts);
            join(1, 2);
            auto *output = static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
            ASSERT_TRUE(output && output->editor());
            // Joining may already have written to the chat, so only text after this length counts
            // as the disconnect's.
            const QString before = output->editor()->toPlainText();
            send(WM_USER_DISCONNECTED, 0, 0);
            const QString added = output->editor()->toPlainText().mid(before.size()).trimmed();
            if (name.isEmpty())
                EXPECT_TRUE(added.isEmpty()) << "no table, no line: " << added.toStdString();
            else
                EXPECT_TRUE(added.contains(texts.at(42))) << added.toStdString();
        }
        // Run by hand to give each language a fresh window; the last SetUp leaves one for the
        // framework's own TearDown.
        TearDown();
        SetUp();
    }
}
