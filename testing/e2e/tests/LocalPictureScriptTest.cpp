// The local picture script: the teacher opens a photograph from his own machine through the cloud
// box; it is stored on its side with an orientation tag, and his document area shows it upright
// (turned by its tag). Students open no view of a local picture: the student hears of it as the
// class's document and shows nothing of his own.
#include "ClassScriptFixture.h"

#include <QImageWriter>
#include <QRegularExpression>

namespace {

using namespace classscript;

// The stack's own cloud box entries come first, then the photograph.
constexpr int kEntries = 5;
constexpr int kPhotoEntry = 4;

class LocalPictureScript : public ClassScript
{
protected:
    void SetUp() override
    {
        artefactPrefix = QStringLiteral("localpicture");
        ASSERT_TRUE(work.isValid());
        // 160 x 80, the left half red: stored lying down, its tag turns it upright (top half red).
        QImage lying(160, 80, QImage::Format_RGB32);
        lying.fill(Qt::blue);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                lying.setPixelColor(x, y, Qt::red);
        photo = work.filePath("turned.jpg");
        QImageWriter writer(photo);
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(lying)) << writer.errorString().toStdString();
        stackArguments << "--document" << "Turned.jpg=" + photo;
        ClassScript::SetUp();
    }

    QTemporaryDir work;
    QString photo;
};

bool near(QRgb c, const QColor &expected)
{
    return qAbs(qRed(c) - expected.red()) < 60 && qAbs(qGreen(c) - expected.green()) < 60 &&
           qAbs(qBlue(c) - expected.blue()) < 60;
}

} // namespace

TEST_F(LocalPictureScript, TheTeachersTaggedPhotographShowsUpright)
{
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    QString docId;
    if (!step("teacher-opens-photograph", [&]() -> QString {
            const Client::LogMark mark = teacher.logMark();
            if (const QString why = clickCloudboxEntry(teacher, kPhotoEntry, kEntries); !why.isEmpty())
                return why;
            const QRegularExpression opened(QStringLiteral("TeacherClassBoard:onDocOpened:(\\S+)"));
            if (!qortest::waitUntil([&] {
                    const QRegularExpressionMatch m = opened.match(teacher.logSince(mark));
                    docId = m.captured(1);
                    return m.hasMatch() || !teacher.running();
                }, kWait) || docId.isEmpty())
                return "the teacher opened no photograph (" + linesWith(teacher, "openDoc").right(600) + ")";
            if (!teacher.click("cloudBoxCloseButton") ||
                !qortest::waitUntil([&] { return !teacher.rectOf("cloudBoxFrame").isValid(); }, kWait))
                return "the cloud box does not close";
            return {};
        }))
        return;

    step("photograph-upright-student-opens-nothing", [&]() -> QString {
        // Upright, the picture is taller than wide and its upper half is red: down the middle of the
        // document area, red above and blue below. Lying, the middle column would be its red-blue edge.
        QRgb upper = 0;
        QRgb lower = 0;
        if (!qortest::waitUntil([&] {
                const QRect area = teacher.rectOf("sliderFrame");
                const QImage shot = teacher.screenshot();
                if (!area.isValid() || shot.isNull())
                    return false;
                upper = shot.pixel(area.center().x(), area.top() + area.height() / 4);
                lower = shot.pixel(area.center().x(), area.top() + area.height() * 3 / 4);
                return near(upper, Qt::red) && near(lower, Qt::blue);
            }, kWait))
            return QStringLiteral("the teacher's photograph is not upright: %1 above, %2 below the middle")
                .arg(QColor(upper).name(), QColor(lower).name());
        if (!student.waitLogged("StudentClassBoard::createDoc(docID:" + docId))
            return "the student heard of no photograph (" + linesWith(student, "createDoc").right(600) + ")";
        return {};
    });
}
