// The presentation script: the teacher opens a three-slide deck (red, green, blue; a flat
// presentation written as .pptx by LibreOffice at test time) from his cloud box; the deck shows
// in his document area through LibreOffice and the page renderer, his page bar turns it with real
// clicks, and each turn reaches the student as the class's page command (students open no view
// of a deck of their own); a step past the last slide announces the end and sends nothing. A deck
// whose first slide has two click animations takes two forward steps on that slide before the
// student is sent the second page.
#include "ClassScriptFixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

using namespace classscript;

QString showsColour(Client &teacher, const QColor &colour);

// The stack's own cloud box entries come first, then the deck.
constexpr int kEntries = 5;
constexpr int kDeckEntry = 4;

class PresentationScript : public ClassScript
{
protected:
    void SetUp() override
    {
        artefactPrefix = QStringLiteral("presentation");
        ASSERT_TRUE(work.isValid());
        QProcess soffice;
        soffice.start(QStringLiteral("/usr/bin/soffice"),
                      {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(), "--headless",
                       "--convert-to", "pptx", "--outdir", work.path(),
                       QStringLiteral(QOR_SOURCE_DIR "/mirovan/src/docmanager/ppt/tests/") + fixture() + ".fodp"});
        if (!soffice.waitForStarted(10000))
            GTEST_SKIP() << "no LibreOffice to write the deck";
        ASSERT_TRUE(soffice.waitForFinished(120000));
        deck = work.filePath(fixture() + ".pptx");
        ASSERT_TRUE(QFileInfo(deck).isFile()) << soffice.readAll().constData();
        stackArguments << "--document" << "Deck.pptx=" + deck;
        ClassScript::SetUp();
    }

    virtual QString fixture() const { return QStringLiteral("slides"); }

    // The teacher opens the deck from his cloud box and shows its first slide; the student hears
    // of it. An empty answer is success; docId is the deck's id.
    QString openDeck(QString *docId)
    {
        const Client::LogMark mark = teacher.logMark();
        if (const QString why = clickCloudboxEntry(teacher, kDeckEntry, kEntries); !why.isEmpty())
            return why;
        const QRegularExpression opened(QStringLiteral("TeacherClassBoard:onDocOpened:(\\S+)"));
        if (!qortest::waitUntil([&] {
                const QRegularExpressionMatch m = opened.match(teacher.logSince(mark));
                *docId = m.captured(1);
                return m.hasMatch() || !teacher.running();
            }, kWait) || docId->isEmpty())
            return "the teacher opened no deck (" + linesWith(teacher, "PPT").right(800) + ")";
        if (!teacher.click("cloudBoxCloseButton") ||
            !qortest::waitUntil([&] { return !teacher.rectOf("cloudBoxFrame").isValid(); }, kWait))
            return "the cloud box does not close";
        if (const QString why = showsColour(teacher, Qt::red); !why.isEmpty())
            return why;
        // The student hears of the deck and opens no view of it.
        if (!student.waitLogged("createDoc(docID:" + *docId + ",type:1,"))
            return "the student heard of no deck (" + linesWith(student, "createDoc").right(600) + ")";
        return {};
    }

    QTemporaryDir work;
    QString deck;
};

class AnimatedPresentationScript : public PresentationScript
{
protected:
    QString fixture() const override { return QStringLiteral("animated"); }
};

bool near(QRgb c, const QColor &expected)
{
    return qAbs(qRed(c) - expected.red()) < 40 && qAbs(qGreen(c) - expected.green()) < 40 &&
           qAbs(qBlue(c) - expected.blue()) < 40;
}

// The teacher's show paints the slide's colour at its centre.
QString showsColour(Client &teacher, const QColor &colour)
{
    QRgb at = 0;
    if (!qortest::waitUntil([&] {
            const QRect show = teacher.rectOf("screenClass");
            const QImage shot = teacher.screenshot();
            if (!show.isValid() || shot.isNull())
                return false;
            at = shot.pixel(show.center());
            return near(at, colour);
        }, kWait))
        return QStringLiteral("the teacher's show is %1 at its centre, not %2 (show at %3,%4 %5x%6)")
            .arg(QColor(at).name(), colour.name())
            .arg(teacher.rectOf("screenClass").x())
            .arg(teacher.rectOf("screenClass").y())
            .arg(teacher.rectOf("screenClass").width())
            .arg(teacher.rectOf("screenClass").height());
    return {};
}

// The student received the page command of the deck for that page (1-based), since that mark of
// his log (the whole log without one).
QString studentGotPage(Client &student, const QString &docId, int page, const Client::LogMark &since = {})
{
    const QRegularExpression command(QStringLiteral("\"cmd\":\"gotoDocPage\",\"docID\":\"%1\",\"pageIndex\":%2\\b")
                                         .arg(QRegularExpression::escape(docId))
                                         .arg(page));
    if (!qortest::waitUntil([&] { return command.match(student.logSince(since)).hasMatch(); }, kWait))
        return QStringLiteral("the student got no page %1 of the deck %2 (%3)")
            .arg(page)
            .arg(docId, linesWith(student, "gotoDocPage").right(600));
    return {};
}

} // namespace

TEST_F(PresentationScript, TheTeachersDeckShowsTurnsAndItsPagesReachTheStudent)
{
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    QString docId;
    if (!step("teacher-opens-deck", [&] { return openDeck(&docId); }))
        return;
    step("deck-turns-student-gets-pages", [&]() -> QString {
        const QList<QColor> colours{Qt::green, Qt::blue};
        for (int page = 2; page <= 3; ++page) {
            if (!teacher.click("toNextPage"))
                return "no next-page button";
            if (const QString why = showsColour(teacher, colours.at(page - 2)); !why.isEmpty()) {
                // A click that did not turn is made once more.
                if (!teacher.click("toNextPage"))
                    return "no next-page button";
                if (const QString again = showsColour(teacher, colours.at(page - 2)); !again.isEmpty())
                    return again + " after a second click";
            }
            if (const QString why = studentGotPage(student, docId, page); !why.isEmpty())
                return why;
        }
        // A step past the last slide announces the deck's end and turns nothing.
        const int ends = teacher.log().count("PagesControlBar::slideWillEnd:");
        const auto ended = [&] { return teacher.log().count("PagesControlBar::slideWillEnd:") > ends; };
        // A click that did not take is made once more.
        for (int attempt = 0; attempt < 2 && !ended(); ++attempt) {
            if (!teacher.click("toNextPage"))
                return "no next-page button";
            qortest::waitUntil(ended, 20000);
        }
        if (!ended())
            return "the teacher's deck did not announce its end (" + linesWith(teacher, "slideWillEnd").right(400) + ")";
        if (const QString why = showsColour(teacher, Qt::blue); !why.isEmpty())
            return why;
        // The turn back reaches the student; no page past the end came before it.
        const Client::LogMark mark = student.logMark();
        if (!teacher.click("toPreviousPage"))
            return "no previous-page button";
        if (const QString why = studentGotPage(student, docId, 2, mark); !why.isEmpty())
            return why;
        if (QRegularExpression(QStringLiteral("\"cmd\":\"gotoDocPage\",\"docID\":\"%1\",\"pageIndex\":4\\b")
                                   .arg(QRegularExpression::escape(docId)))
                .match(student.log())
                .hasMatch())
            return "the student got a page past the deck's end";
        return {};
    });
}

TEST_F(AnimatedPresentationScript, TheFirstSlidesClicksPlayBeforeTheStudentIsSentTheNextPage)
{
    if (!openClassWithStudent("5002"))
        return;
    QString docId;
    if (!step("teacher-opens-animated-deck", [&] { return openDeck(&docId); }))
        return;
    step("clicks-then-the-next-page", [&]() -> QString {
        const QString stepLine = QStringLiteral("PPT current page index:");
        const Client::LogMark studentMark = student.logMark();
        // Each forward step is one line in the teacher's log; a click that did not take is made once more.
        const auto forward = [&]() -> bool {
            const int before = teacher.log().count(stepLine);
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (!teacher.click("toNextPage"))
                    return false;
                if (qortest::waitUntil([&] { return teacher.log().count(stepLine) > before; }, 20000))
                    return true;
            }
            return false;
        };
        for (int click = 1; click <= 2; ++click) {
            if (!forward())
                return QStringLiteral("forward step %1 was not taken (%2)").arg(click).arg(linesWith(teacher, "PPT").right(600));
            if (const QString why = showsColour(teacher, Qt::red); !why.isEmpty())
                return QStringLiteral("after click %1: ").arg(click) + why;
        }
        if (QRegularExpression(QStringLiteral("\"cmd\":\"gotoDocPage\",\"docID\":\"%1\",\"pageIndex\":2\\b")
                                   .arg(QRegularExpression::escape(docId)))
                .match(student.logSince(studentMark))
                .hasMatch())
            return "the student was sent the second page while the first slide's clicks played";
        if (!forward())
            return "the third forward step was not taken";
        if (const QString why = showsColour(teacher, Qt::green); !why.isEmpty())
            return why;
        return studentGotPage(student, docId, 2, studentMark);
    });
}
