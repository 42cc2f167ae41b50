// The PowerPoint document over LibreOffice and MuPDF: a three-slide deck (red, green, blue)
// written as .pptx by LibreOffice at test time, shown inside its container, turned by the page
// bar's calls, its end announced; a deck with click animations stepping through them as a
// PowerPoint show does; and the converter's failures (no program, a program past its time
// limit, a file that is no presentation, no UNO for the steps).
#include "TestSupport.h"
#include "docmanager/ppt/LibreOfficeConverter.h"
#include "docmanager/ppt/PPTAdapter.h"
#include "docmanager/ppt/PPTDocItem.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(QOR_SOURCE_DIR "/mirovan/src/docmanager/ppt/tests/slides.fodp");
// The same slides; the first with two click animations, the third with one click that also
// shows a second shape (with the previous one, so no step of its own).
const QString kAnimated = QStringLiteral(QOR_SOURCE_DIR "/mirovan/src/docmanager/ppt/tests/animated.fodp");

// The flat fixture turned into a .pptx by LibreOffice itself; on failure *why says what the
// program did (its exit and everything it printed).
QString makeDeck(const QTemporaryDir &dir, QString *why, const QString &fixture = kFixture)
{
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(LibreOfficeConverter::defaultProgram(),
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                   QStringLiteral("pptx"), QStringLiteral("--outdir"), dir.path(), fixture});
    const bool finished = soffice.waitForFinished(90000);
    const QString deck = dir.filePath(QFileInfo(fixture).completeBaseName() + QStringLiteral(".pptx"));
    if (finished && QFileInfo(deck).isFile())
        return deck;
    *why = QStringLiteral("LibreOffice could not write the fixture deck (%1, exit %2, status %3): %4")
               .arg(finished ? QStringLiteral("finished") : QStringLiteral("not finished: ") + soffice.errorString())
               .arg(soffice.exitCode())
               .arg(soffice.exitStatus() == QProcess::NormalExit ? QStringLiteral("normal") : QStringLiteral("crashed"))
               .arg(QString::fromLocal8Bit(soffice.readAll()).trimmed());
    return QString();
}

QColor centreOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

struct Exception
{
    int code;
    QString source;
    QString desc;
    QString help;
};

QList<Exception> exceptions(const QSignalSpy &spy)
{
    QList<Exception> list;
    for (const QList<QVariant> &args : spy)
        list.append({args.at(0).toInt(), args.at(1).toString(), args.at(2).toString(), args.at(3).toString()});
    return list;
}

TEST(PowerPointDocument, ADeckShowsInItsContainerTurnsAndAnnouncesItsEnd)
{
    QTemporaryDir dir;
    QString why;
    const QString deck = makeDeck(dir, &why);
    ASSERT_FALSE(deck.isEmpty()) << why.toStdString();

    QWidget container;
    container.resize(640, 360);
    container.show();
    PPTDocItem item(QStringLiteral("doc-ppt"), &container, deck);
    auto *adapter = qobject_cast<PPTAdapter *>(item.adapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getCurrentPageIndex(), -1);
    EXPECT_EQ(adapter->getPageCount(), 0);
    EXPECT_EQ(item.docType(), 1);

    QSignalSpy opened(adapter, &SlideAdapter::signal_slideOpened);
    QSignalSpy willEnd(adapter, &SlideAdapter::signal_slideWillEnd);
    QSignalSpy pages(adapter, &SlideAdapter::signal_updateCurrentPage);
    ASSERT_TRUE(item.open());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().first().toBool());
    EXPECT_TRUE(adapter->isLoaded());
    EXPECT_EQ(adapter->getPageCount(), 3);
    EXPECT_EQ(adapter->getCurrentPageIndex(), 1);

    // The show fills the container and paints the slide upon it.
    QWidget *show = adapter->widget();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->parentWidget(), &container);
    adapter->show();
    adapter->updateLayout(false);
    EXPECT_EQ(show->geometry(), container.rect());
    // Shown again after the area changed size while hidden, the show fills the area as it is now.
    adapter->hide();
    container.resize(800, 450);
    adapter->show();
    EXPECT_EQ(show->geometry(), container.rect());
    EXPECT_TRUE(show->isVisible());
    const QImage painted = show->grab().toImage();
    qortest::saveArtefact(painted, QStringLiteral("ppt-slide-1.png"));
    EXPECT_TRUE(near(centreOf(painted), Qt::red)) << centreOf(painted).name().toStdString();

    EXPECT_TRUE(adapter->toNextPage());
    EXPECT_TRUE(near(centreOf(adapter->currentSlideImage()), Qt::green));
    EXPECT_TRUE(adapter->toNextPage());
    EXPECT_EQ(adapter->getCurrentPageIndex(), 3);
    EXPECT_TRUE(near(centreOf(adapter->currentSlideImage()), Qt::blue));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.last().at(0).toInt(), 3);

    // A forward step on the last slide is refused and announces the end, once per call.
    EXPECT_FALSE(adapter->toNextPage());
    EXPECT_FALSE(adapter->toNextPage());
    EXPECT_EQ(willEnd.size(), 2);
    EXPECT_EQ(adapter->getCurrentPageIndex(), 3);

    EXPECT_TRUE(adapter->toFirstPage());
    EXPECT_TRUE(near(centreOf(adapter->currentSlideImage()), Qt::red));
    EXPECT_TRUE(adapter->toPage(2, 5)); // the step is not used
    EXPECT_EQ(adapter->getCurrentPageIndex(), 2);
    EXPECT_TRUE(adapter->toLastPage());
    EXPECT_EQ(adapter->getCurrentPageIndex(), 3);
    EXPECT_TRUE(adapter->toPreviousPage());
    EXPECT_EQ(adapter->getCurrentPageIndex(), 2);

    // One opening attempt: a second open answers true without converting again.
    EXPECT_TRUE(item.open());
    EXPECT_EQ(opened.size(), 1);

    adapter->close();
    EXPECT_FALSE(adapter->isLoaded());
    EXPECT_EQ(adapter->getCurrentPageIndex(), -1);
    EXPECT_FALSE(adapter->toNextPage());
    EXPECT_TRUE(adapter->currentSlideImage().isNull());
}

TEST(PowerPointDocument, ClickAnimationsAreStepsBeforeTheSlideMovesOn)
{
    QTemporaryDir dir;
    QString why;
    const QString deck = makeDeck(dir, &why, kAnimated);
    ASSERT_FALSE(deck.isEmpty()) << why.toStdString();
    QWidget container;
    container.resize(640, 360);
    container.show();
    PPTAdapter adapter(QStringLiteral("doc-anim"), &container);
    QSignalSpy willEnd(&adapter, &SlideAdapter::signal_slideWillEnd);
    ASSERT_TRUE(adapter.openPresentation(deck));
    ASSERT_EQ(adapter.getPageCount(), 3);
    EXPECT_EQ(adapter.clickCount(), 2);

    using Place = QPair<int, int>; // slide, clicks played
    const auto place = [&] { return Place(adapter.getCurrentPageIndex(), adapter.clickIndex()); };
    const QList<Place> forward{{1, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 1}};
    for (const Place &expected : forward) {
        ASSERT_TRUE(adapter.toNextPage());
        EXPECT_EQ(place(), expected);
        if (expected.first == 1) // the slide's picture is its finished state throughout
            EXPECT_TRUE(near(centreOf(adapter.currentSlideImage()), Qt::red));
    }
    EXPECT_FALSE(adapter.toNextPage());
    EXPECT_EQ(willEnd.size(), 1);
    EXPECT_EQ(place(), Place(3, 1));

    // Back over the played click, then to the slides before, which come back with theirs played.
    const QList<Place> backward{{3, 0}, {2, 0}, {1, 2}, {1, 1}, {1, 0}, {1, 0}};
    for (const Place &expected : backward) {
        ASSERT_TRUE(adapter.toPreviousPage());
        EXPECT_EQ(place(), expected);
    }
    // A page command starts the slide over.
    ASSERT_TRUE(adapter.toNextPage());
    EXPECT_TRUE(adapter.toPage(1, 2));
    EXPECT_EQ(place(), Place(1, 0));
    EXPECT_EQ(adapter.getCurrentStepIndex(), 0);

    // A new start of the show begins at the first slide with none of its clicks played.
    ASSERT_TRUE(adapter.toNextPage());
    ASSERT_EQ(place(), Place(1, 1));
    adapter.startShow();
    EXPECT_EQ(place(), Place(1, 0));
}

TEST(PowerPointDocument, FailuresAnswerFalseWithTheirCodes)
{
    QTemporaryDir dir;
    QWidget container;

    PPTAdapter empty(QStringLiteral("a"), &container);
    QSignalSpy noPath(&empty, &SlideAdapter::signal_exception);
    EXPECT_FALSE(empty.openPresentation(QString()));
    EXPECT_TRUE(noPath.isEmpty());

    PPTAdapter orphan(QStringLiteral("b"), nullptr);
    QSignalSpy noContainer(&orphan, &SlideAdapter::signal_exception);
    EXPECT_FALSE(orphan.openPresentation(kFixture));
    ASSERT_EQ(noContainer.size(), 1);
    EXPECT_EQ(exceptions(noContainer).first().code, 4);
    EXPECT_EQ(exceptions(noContainer).first().desc, QStringLiteral("containerFrame is null"));

    PPTAdapter noEngine(QStringLiteral("c"), &container);
    noEngine.setConverterProgram(dir.filePath(QStringLiteral("no-such-soffice")));
    QSignalSpy engineSpy(&noEngine, &SlideAdapter::signal_exception);
    EXPECT_FALSE(noEngine.openPresentation(kFixture));
    ASSERT_EQ(engineSpy.size(), 1);
    EXPECT_EQ(exceptions(engineSpy).first().code, 2);
    EXPECT_EQ(exceptions(engineSpy).first().source, QStringLiteral("initialize"));
    EXPECT_EQ(exceptions(engineSpy).first().help,
              QStringLiteral("check if your computer installed microsoft office PowerPoint."));
    EXPECT_FALSE(noEngine.isLoaded());
    // The complaint about closing a presentation that is already gone is dropped; others pass.
    engineSpy.clear();
    noEngine.throwException(7, QStringLiteral("x"), QStringLiteral("Presentation.Close : Object does not exist."),
                            QString());
    EXPECT_TRUE(engineSpy.isEmpty());
    noEngine.throwException(7, QStringLiteral("x"), QStringLiteral("presentation.Close : Object does not exist."),
                            QString());
    EXPECT_EQ(engineSpy.size(), 1);

    // A program that writes nothing: code 1, nothing left open.
    PPTAdapter silent(QStringLiteral("d"), &container);
    silent.setConverterProgram(QStringLiteral("/bin/true"));
    QSignalSpy silentSpy(&silent, &SlideAdapter::signal_exception);
    EXPECT_FALSE(silent.openPresentation(kFixture));
    ASSERT_EQ(silentSpy.size(), 1);
    EXPECT_EQ(exceptions(silentSpy).first().code, 1);
    EXPECT_EQ(exceptions(silentSpy).first().source, QStringLiteral("presentations.Open"));
    EXPECT_EQ(silent.getPageCount(), 0);
}

TEST(PresentationConverter, AProgramPastItsTimeLimitIsEndedAndFails)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("slow-soffice"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec sleep 30\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LibreOfficeConverter converter(script, 300);
    EXPECT_TRUE(converter.convertToPdf(kFixture).isEmpty());
    EXPECT_EQ(converter.errorText(), QStringLiteral("converter exceeded its time limit"));

    LibreOfficeConverter missing(script, 300);
    EXPECT_TRUE(missing.convertToPdf(dir.filePath(QStringLiteral("absent.pptx"))).isEmpty());
    EXPECT_TRUE(missing.errorText().startsWith(QStringLiteral("no such file")));

    LibreOfficeConverter relative(QStringLiteral("soffice"), 300);
    EXPECT_TRUE(relative.convertToPdf(kFixture).isEmpty());
    EXPECT_TRUE(relative.errorText().startsWith(QStringLiteral("converter program missing")));
}

TEST(PresentationConverter, WithoutUnoTheDeckIsStillConvertedAndItsStepsUnknown)
{
    QTemporaryDir dir;
    const QString noUno = dir.filePath(QStringLiteral("python-without-uno"));
    QFile file(noUno);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho 'deck_convert: python3-uno is not installed' >&2\nexit 3\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LibreOfficeConverter withUno;
    ASSERT_FALSE(withUno.convertToPdf(kAnimated).isEmpty()) << withUno.errorText().toStdString();
    EXPECT_EQ(withUno.clickSteps(), (QVector<int>{2, 0, 1}));
    for (const QString &python : {dir.filePath(QStringLiteral("no-such-python")), noUno}) {
        SCOPED_TRACE(python.toStdString());
        qortest::LogCapture log;
        LibreOfficeConverter converter(LibreOfficeConverter::defaultProgram(), 90000, python);
        const QString pdf = converter.convertToPdf(kAnimated);
        ASSERT_FALSE(pdf.isEmpty()) << converter.errorText().toStdString();
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        EXPECT_TRUE(converter.clickSteps().isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("the slides' steps are not read")));
    }
}

TEST(PresentationConverter, AFileThatIsNoPresentationGivesNoPdf)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.pptx"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64, '\x01'));
    file.close();
    QWidget container;
    PPTAdapter adapter(QStringLiteral("e"), &container);
    QSignalSpy spy(&adapter, &SlideAdapter::signal_exception);
    EXPECT_FALSE(adapter.openPresentation(junk));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(exceptions(spy).first().code, 1);

    // The item makes one attempt: after a failed one, a later open answers true untried.
    PPTDocItem item(QStringLiteral("f"), &container, junk);
    QSignalSpy itemSpy(item.adapter(), &SlideAdapter::signal_exception);
    EXPECT_FALSE(item.open());
    EXPECT_EQ(itemSpy.size(), 1);
    EXPECT_TRUE(item.open());
    EXPECT_EQ(itemSpy.size(), 1);
    EXPECT_FALSE(item.adapter()->isLoaded());
}

} // namespace
