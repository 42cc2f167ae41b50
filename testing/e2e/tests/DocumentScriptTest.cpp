// The document script: the teacher opens documents from his cloud box page (served by the local
// stack's document host) with real clicks, one after another: a PDF's pages, the image host's
// pictures, an H5 package and a PDF page taller than his view; he turns their pages with his page
// bar and scrolls the tall page with the wheel. The student's client follows each: the control channel reads which document its page shows (document id, address)
// and the page's slide, and the student's display shows the turned picture's colour.
#include "ClassScriptFixture.h"

#include "pages/DocumentHost.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

using namespace classscript;
using qortest::DocumentHost;

// The entries of the stack's cloud box.
constexpr int kCloudboxEntries = 4;

class DocumentScript : public ClassScript
{
protected:
    void SetUp() override
    {
        artefactPrefix = QStringLiteral("documents");
        ClassScript::SetUp();
    }
};

bool near(QRgb c, const QColor &expected)
{
    return qAbs(qRed(c) - expected.red()) < 40 && qAbs(qGreen(c) - expected.green()) < 40 &&
           qAbs(qBlue(c) - expected.blue()) < 40;
}

// Pixels of the colour in a band across the middle of the area of a screenshot.
int pixelsOf(const QImage &shot, const QRect &area, const QColor &colour)
{
    int count = 0;
    const QRect band = QRect(area.left(), area.center().y() - 20, area.width(), 40).intersected(shot.rect());
    for (int y = band.top(); y <= band.bottom(); y += 2) {
        for (int x = band.left(); x <= band.right(); x += 2)
            count += near(shot.pixel(x, y), colour) ? 1 : 0;
    }
    return count;
}

// Opens the cloud box's entry with a real click; the teacher then opens a document of that
// address and logs its id.
QString openFromCloudbox(Client &teacher, int entry, const QString &urlPart, QString &docId)
{
    const Client::LogMark mark = teacher.logMark();
    if (const QString why = clickCloudboxEntry(teacher, entry, kCloudboxEntries); !why.isEmpty())
        return why;
    // The document opened since the click whose page shows that address (an earlier document
    // may announce itself again meanwhile).
    const QRegularExpression opened(QStringLiteral("TeacherClassBoard:onDocOpened:(\\S+)"));
    if (!qortest::waitUntil([&] {
            const QString shown = browserAt(teacher, urlPart).doc;
            QRegularExpressionMatchIterator found = opened.globalMatch(teacher.logSince(mark));
            while (found.hasNext()) {
                if (found.next().captured(1) == shown && !shown.isEmpty()) {
                    docId = shown;
                    return true;
                }
            }
            return !teacher.running();
        }, kWait) || docId.isEmpty())
        return "the teacher opened no document of " + urlPart + " from the cloud box";
    return {};
}

// The student shows the document's page at that slide (1-based), its picture on the display.
QString studentShows(Client &student, const QString &docId, const QString &urlPart, int slide, const QColor &colour)
{
    Browser page;
    if (!qortest::waitUntil([&] { return (page = browserAt(student, urlPart)).doc == docId; }, kWait))
        return "the student does not show the document " + docId + " (" + urlPart + ")";
    QString at;
    if (!qortest::waitUntil([&] {
            at = pageValue(student, urlPart, "window.slideAPI.currentSlideIndex()");
            return at == QString::number(slide - 1);
        }, kWait))
        return QStringLiteral("the student's page is at slide %1, not %2 (student: %3)")
            .arg(at)
            .arg(slide - 1)
            .arg(linesWith(student, "gotoDocPage"));
    int shown = 0;
    if (!qortest::waitUntil([&] { return (shown = pixelsOf(student.screenshot(), page.place, colour)) > page.place.width() / 4; }, kWait))
        return QStringLiteral("the student's display does not show page %1's colour (%2 pixels)").arg(slide).arg(shown);
    return {};
}

// The teacher's page bar turns to the next page; his own page follows first.
QString turnNext(Client &teacher, const QString &urlPart, int slide)
{
    if (!teacher.click("toNextPage"))
        return "no next-page button (bars: " +
               QJsonDocument(teacher.result("find PagesControlBar").toArray()).toJson(QJsonDocument::Compact) + "; log: " +
               linesWith(teacher, "ControlBar") + ")";
    QString at;
    if (!qortest::waitUntil([&] {
            at = pageValue(teacher, urlPart, "window.slideAPI.currentSlideIndex()");
            return at == QString::number(slide - 1);
        }, kWait))
        return QStringLiteral("the teacher's page is at slide %1, not %2").arg(at).arg(slide - 1);
    return {};
}

// The teacher's document scroll bar: its value and maximum (0, 0 while it shows none).
struct Bar
{
    int value = 0;
    int maximum = 0;
};

Bar teacherBar(Client &teacher)
{
    const QJsonArray bars = teacher.result("scrollbars ScrollBarFrame").toArray();
    if (bars.isEmpty())
        return {};
    const QJsonObject bar = bars.first().toObject();
    return {bar.value("value").toInt(), bar.value("maximum").toInt()};
}

} // namespace

TEST_F(DocumentScript, TheStudentFollowsTheTeachersDocuments)
{
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    const QList<QColor> pdf = DocumentHost::pageColours(DocumentHost::Pictures::Pdf);
    const QString pdfPage = "/documents/pdf/";
    QString pdfDoc;
    if (!step("teacher-opens-pdf-pages", [&]() -> QString {
            if (const QString why = openFromCloudbox(teacher, 0, pdfPage, pdfDoc); !why.isEmpty())
                return why;
            return studentShows(student, pdfDoc, pdfPage, 1, pdf.at(0));
        }))
        return;
    if (!step("pdf-pages-turn", [&]() -> QString {
            for (int slide = 2; slide <= 3; ++slide) {
                if (const QString why = turnNext(teacher, pdfPage, slide); !why.isEmpty())
                    return why;
                if (const QString why = studentShows(student, pdfDoc, pdfPage, slide, pdf.at(slide - 1)); !why.isEmpty())
                    return why + " (teacher: " + linesWith(teacher, "gotoDocPage") + " / " +
                           linesWith(teacher, "PagesControlBar::") + " / " + linesWith(teacher, "slot_pageChanged") + ")";
            }
            if (!qortest::waitUntil([&] { return pageValue(student, pdfPage, "window.slideAPI.slideType") == "pdf"; }, kWait))
                return "the student's page is no PDF page set";
            return {};
        }))
        return;

    const QList<QColor> pictures = DocumentHost::pageColours(DocumentHost::Pictures::Docqs);
    const QString picturesPage = "/documents/docqs/";
    QString picturesDoc;
    if (!step("teacher-opens-image-host-pictures", [&]() -> QString {
            if (const QString why = openFromCloudbox(teacher, 1, picturesPage, picturesDoc); !why.isEmpty())
                return why;
            if (picturesDoc == pdfDoc)
                return "the pictures opened as the PDF's document";
            if (!browserAt(student, picturesPage).url.contains(DocumentHost::imageHostName()) &&
                !qortest::waitUntil([&] { return browserAt(student, picturesPage).url.contains(DocumentHost::imageHostName()); }, kWait))
                return "the student's pictures do not come from the image host";
            if (const QString why = studentShows(student, picturesDoc, picturesPage, 1, pictures.at(0)); !why.isEmpty())
                return why;
            // The page names its kind once its script has run: the client announces and saves it
            // as an image host page.
            if (!qortest::waitUntil([&] { return pageValue(student, picturesPage, "window.slideAPI.slideType") == "docqs"; }, kWait))
                return "the student's pictures are no image host page set";
            return {};
        }))
        return;
    if (!step("image-host-pictures-turn", [&]() -> QString {
            if (const QString why = turnNext(teacher, picturesPage, 2); !why.isEmpty())
                return why;
            return studentShows(student, picturesDoc, picturesPage, 2, pictures.at(1));
        }))
        return;

    const QString packagePage = "/documents/h5/good/";
    QString packageDoc;
    if (!step("teacher-opens-h5-package-student-follows-its-steps", [&]() -> QString {
        if (const QString why = openFromCloudbox(teacher, 2, packagePage, packageDoc); !why.isEmpty())
            return why;
        if (!qortest::waitUntil([&] { return browserAt(student, packagePage).doc == packageDoc; }, kWait))
            return "the student does not show the H5 package " + packageDoc;
        if (!teacher.click("toNextPage"))
            return "no next-page button";
        QString at;
        if (!qortest::waitUntil([&] { return (at = pageValue(student, packagePage, "show.slide+'_'+show.step")) == "0_1"; }, kWait))
            return "the student's courseware is at " + at + ", not slide 0 step 1";
        return {};
        }))
        return;

    const QString tallPage = "/documents/tall/";
    const QColor head = DocumentHost::pageColours(DocumentHost::Pictures::Tall).at(0);
    QString tallDoc;
    if (!step("teacher-opens-tall-pdf-page", [&]() -> QString {
            if (const QString why = openFromCloudbox(teacher, 3, tallPage, tallDoc); !why.isEmpty())
                return why;
            if (const QString why = studentShows(student, tallDoc, tallPage, 1, head); !why.isEmpty())
                return why;
            // The page is taller than the teacher's document area: his scroll bar shows a range.
            Bar bar;
            if (!qortest::waitUntil([&] { return (bar = teacherBar(teacher)).maximum > 0; }, kWait))
                return "the teacher's document shows no scroll bar (" +
                       QJsonDocument(teacher.result("scrollbars ScrollBarFrame").toArray()).toJson(QJsonDocument::Compact) + ")";
            return {};
        }))
        return;
    step("teacher-scrolls-student-follows", [&]() -> QString {
        // The teacher turns the wheel over his document, a burst at a time, until he is past its
        // upper quarter; his scroll bar follows his page.
        const QRect place = browserAt(teacher, tallPage).place;
        if (!place.isValid())
            return "the teacher shows no tall page";
        const QString rateScript = QStringLiteral("(window.scrollY/document.documentElement.scrollHeight).toFixed(3)");
        // The page's rate, read again while a loaded page leaves the script unanswered.
        const auto readRate = [&](Client &client) {
            QString rate;
            qortest::waitUntil([&] { return !(rate = pageValue(client, tallPage, rateScript)).isEmpty(); }, 20000);
            return rate;
        };
        double teacherRate = 0;
        // A loaded display may drop wheel clicks: bursts go on until the page is past the mark.
        for (int burst = 0; burst < 12 && teacherRate < 0.4; ++burst) {
            const int before = teacherBar(teacher).value;
            if (!teacher.xdotool({"mousemove", QString::number(place.center().x()), QString::number(place.center().y()),
                                  "click", "--repeat", "40", "--delay", "30", "5"}))
                return "no wheel";
            // The bar moves with the page; a burst that moved nothing is turned again.
            qortest::waitUntil([&] { return teacherBar(teacher).value > before; }, 20000);
            teacherRate = readRate(teacher).toDouble();
        }
        const Bar bar = teacherBar(teacher);
        if (teacherRate < 0.4 || bar.value <= 0)
            return QStringLiteral("the teacher's page is at %1 of its height after turning the wheel (bar %2 of %3)")
                .arg(teacherRate)
                .arg(bar.value)
                .arg(bar.maximum);
        // Once the teacher's page is still, the student's page scrolls to the same rate of its
        // height: its view shows the page below its upper quarter.
        QString studentRate;
        if (!qortest::waitUntil([&] {
                teacherRate = pageValue(teacher, tallPage, rateScript).toDouble();
                studentRate = pageValue(student, tallPage, rateScript);
                return !studentRate.isEmpty() && qAbs(studentRate.toDouble() - teacherRate) < 0.05;
            }, kWait))
            return QStringLiteral("the student's page is at %1 of its height, the teacher's at %2").arg(studentRate).arg(teacherRate);
        const Browser page = browserAt(student, tallPage);
        int shown = 0;
        if (!qortest::waitUntil([&] { return (shown = pixelsOf(student.screenshot(), page.place, DocumentHost::footColour())) > page.place.width() / 4; }, kWait))
            return QStringLiteral("the student's display does not show the page below its head (%1 pixels)").arg(shown);
        return {};
    });
}
