/*
 * Exercises pictures on a page from placement through editing, upload, copy and paste, then the
 * drawing switch, selection clearing and draw reports. Input enters through mouse helpers,
 * commands or direct page calls, and the checks read the result back from the page's strokes and
 * selection, the undo stack, the recorded outgoing messages and the log. Paste tests replace the
 * view with a recording one, so they can see which file the page asks to have inserted. The
 * clipboard, the environment and the working folder belong to the whole process, so each clipboard
 * test puts in its own content before it checks.
 */
#include "AreaTestSupport.h"
#include "PageTestSupport.h"
#include "data/MouseMoveData.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

// Pictures need a view that records where the widget would insert files.
struct RecordingView : FakeView
{
    // Only records the request; no stroke is made, so the paste tests judge the page's choice of
    // path and nothing later.
    void insertImage(const QString &path, bool upload) override { inserted.append({path, upload}); }
    void visibleCenter(Point &out) override { out = Point(400, 300); }
    QList<QPair<QString, bool>> inserted;
};

class PagePictureTest : public ::testing::Test, public AreaFixture
{
protected:
    // Placing switches the pen to PenSelect afterwards, so PenImage has to be set again before
    // each picture. Working on a copy of the current pen leaves its other fields as they were.
    // Returns the id that updateImageUrl later takes to find the stroke.
    int placePicture(const QString &url)
    {
        Pen pen = roomData()->getPen();
        pen.type = PenImage;
        roomData()->setPen(pen);
        return page()->drawImage(url);
    }
};

TEST_F(PagePictureTest, PlacedPictureIsCentredSelectedOneStepAndSwitchesToSelect)
{
    qortest::LogCapture log;
    const int id = placePicture(QStringLiteral("http://127.0.0.1:1/a.png"));
    ASSERT_GE(id, 0);
    ASSERT_EQ(page()->strokes().size(), 1);
    const StrokePtr picture = page()->strokes().first();
    // The size a picture has while no image data has arrived.
    EXPECT_EQ(picture->data()->width(), 160);
    EXPECT_EQ(picture->data()->height(), 90);
    // The picture's address refuses at once; its error picture comes in before the edits below.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("Texture reply failed")); }));
    Point centre;
    widget()->visibleCenter(centre);
    EXPECT_EQ(picture->data()->points().first(), centre);
    EXPECT_TRUE(page()->selection().contains(picture));
    // Placement must be one undo step and one outgoing message; a second of either would make a
    // single undo, or the other users' pages, see a half-placed picture.
    EXPECT_EQ(undoStack()->count(), 1);
    EXPECT_EQ(sentOfType(0).size(), 1);
    EXPECT_EQ(roomData()->getPen().type, PenSelect);

    // Selected, moved and resized like any stroke, and undone.
    const QRect placed = picture->boundingRect();
    drag(placed.center(), placed.center() + QPoint(-40, 30));
    EXPECT_EQ(picture->boundingRect(), placed.translated(-40, 30));
    pages()->undo();
    EXPECT_EQ(picture->boundingRect(), placed);
    pages()->redo();
    // The selection maps a stroke to its frame. A value here shows that undo and redo through the
    // page manager kept the picture selected, which the resize by its corner below relies on.
    const IAuthorPtr frame = page()->selection().value(picture);
    ASSERT_TRUE(frame);
    const QRect moved = picture->boundingRect();
    // A copy, not a reference: the resize changes the stroke's own record, and the undo is checked
    // against these earlier values.
    const BrushData movedRecord = *picture->data();
    const QPoint corner = moved.bottomRight();
    // Pulling the bottom right corner outwards enlarges the picture, where the earlier drag from
    // its centre moved it.
    drag(corner, corner + QPoint(40, 40));
    EXPECT_GT(picture->boundingRect().width(), moved.width());
    pages()->undo();
    EXPECT_EQ(picture->boundingRect(), moved);
    EXPECT_EQ(picture->data()->points(), movedRecord.points());
    EXPECT_EQ(picture->data()->width(), movedRecord.width());
    EXPECT_EQ(picture->data()->height(), movedRecord.height());
    // Deleting only marks the stroke as not live; the same object stays in use, so undo can bring
    // it back.
    area.setCmdType(Virovovu::CmdDeleteSelection);
    EXPECT_FALSE(picture->data()->isLive());
    pages()->undo();
    EXPECT_TRUE(picture->data()->isLive());
}

TEST_F(PagePictureTest, UploadCompletesOnlyOwnPictures)
{
    const int id = placePicture(QStringLiteral("file-to-upload"));
    // Drops the messages of the placement, so what is counted below comes from the URL update
    // alone.
    sent.clear();
    pages()->updateImageUrl(id, QStringLiteral("http://127.0.0.1:1/up.png"), true);
    EXPECT_EQ(page()->strokes().first()->data()->imageUrl(), QStringLiteral("http://127.0.0.1:1/up.png"));
    // The URL goes out at once; the picture's new size may follow.
    ASSERT_GE(sentOfType(CmdChange).size(), 1);
    EXPECT_EQ(sentOfType(CmdChange).first().cmd->strokes().first()->imageUrl(), QStringLiteral("http://127.0.0.1:1/up.png"));

    qortest::LogCapture log;
    sent.clear();
    // The page holds one stroke, so this id matches none: the update is logged and nothing may be
    // sent.
    pages()->updateImageUrl(id + 100, QStringLiteral("http://127.0.0.1:1/x.png"), true);
    EXPECT_TRUE(log.contains(QStringLiteral("do not find stoke when update image url")));
    EXPECT_TRUE(sent.isEmpty());
}

// A single selected picture is copied as image data; with two selected, the clipboard gets one
// file URL per picture instead.
TEST_F(PagePictureTest, CopyPutsOneImageOrTheCacheFilesOfSeveral)
{
    placePicture(QStringLiteral("http://127.0.0.1:1/a.png"));
    page()->copyImageDataToClipboard();
    const QMimeData *one = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->hasImage());

    placePicture(QStringLiteral("http://127.0.0.1:1/b.png"));
    setPen(PenSelect);
    // The band starts near the corner, clear of the pictures, because a drag that begins on a
    // selected one would move it.
    drag(QPoint(5, 5), QPoint(795, 595)); // both by the rubber band
    ASSERT_EQ(page()->selection().size(), 2);
    page()->copyImageDataToClipboard();
    const QMimeData *two = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(two);
    ASSERT_EQ(two->urls().size(), 2);
    // Cuts off the file name to compare the folder: "/a/b/c.png" gives "/a/b".
    EXPECT_EQ(two->urls().first().toLocalFile().section(QLatin1Char('/'), 0, -2), TextureStroke::cacheFolder());
}

TEST(PagePictureClipboardTest, PasteTakesJpgAndPngFilesAndImagesIntoPrivateFiles)
{
    PageFixture f;
    RecordingView view;
    f.page->setView(&view);
    QClipboard *clipboard = QGuiApplication::clipboard();

    auto *files = new QMimeData;
    // The upper-case suffix must be accepted and the gif skipped, so two URLs lead to one
    // insertion. The test creates neither file; the names alone decide.
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.PNG")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.gif"))});
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    clipboard->setMimeData(files);
    EXPECT_TRUE(f.page->tryPasteImageFromClipboard());
    ASSERT_EQ(view.inserted.size(), 1);
    EXPECT_EQ(view.inserted.first(), qMakePair(QStringLiteral("/tmp/a.PNG"), true));

    auto *gif = new QMimeData;
    gif->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b.gif"))});
    clipboard->setMimeData(gif);
    EXPECT_FALSE(f.page->tryPasteImageFromClipboard());

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard->setImage(image);
    // Forgets the file pasted first, so the count below covers this image only.
    view.inserted.clear();
    EXPECT_TRUE(f.page->tryPasteImageFromClipboard());
    ASSERT_EQ(view.inserted.size(), 1);
    const QFileInfo saved(view.inserted.first().first);
    EXPECT_TRUE(saved.exists());
    EXPECT_TRUE(saved.fileName().endsWith(QLatin1String(".jpg")));
    // Readable by the user alone.
    EXPECT_FALSE(saved.permission(QFile::ReadOther | QFile::ReadGroup));
    QFile::remove(saved.filePath());

    clipboard->setText(QStringLiteral("just text"));
    EXPECT_FALSE(f.page->tryPasteImageFromClipboard());
}

// A temporary folder that cannot be made does not stop a pasted image, nor sends its file to the
// root folder: the file goes to the working folder.
TEST(PagePictureClipboardTest, PastedImageWithoutATemporaryFolderGoesToTheWorkingFolder)
{
    // Declared before the restore object and therefore destroyed after it: the process leaves this
    // folder before it is removed.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // A folder cannot be made beneath a regular file, whatever rights the user running the test
    // has.
    ASSERT_TRUE(qortest::writeFile(work.filePath(QStringLiteral("blocker")), QByteArray("a file, not a folder")));
    // TMPDIR and the working folder come back whatever the test's outcome.
    struct Restore
    {
        ~Restore()
        {
            QDir::setCurrent(cwd);
            // qgetenv returns an empty array both for an unset and for an empty variable; the
            // separate flag keeps the two apart.
            if (hadTmp)
                qputenv("TMPDIR", tmp);
            else
                qunsetenv("TMPDIR");
        }
        // These initialisers run when the object is created, so they must come before the changes
        // to TMPDIR and the working folder below.
        QByteArray tmp = qgetenv("TMPDIR");
        bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QString cwd = QDir::currentPath();
    } restore;
    qputenv("TMPDIR", work.filePath(QStringLiteral("blocker/tmp")).toUtf8());
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    PageFixture f;
    RecordingView view;
    f.page->setView(&view);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_TRUE(f.page->tryPasteImageFromClipboard());
    ASSERT_EQ(view.inserted.size(), 1);
    // filePath joins a relative path to the working folder and returns an absolute one unchanged,
    // so both forms can be checked.
    const QFileInfo saved(QDir(work.path()).filePath(view.inserted.first().first));
    EXPECT_EQ(saved.absolutePath(), QFileInfo(work.path()).absoluteFilePath());
    EXPECT_TRUE(saved.exists());
    EXPECT_TRUE(saved.fileName().endsWith(QLatin1String(".jpg")));
    // Inside the working folder the temporary directory removes the file itself.
    if (saved.absolutePath() != QFileInfo(work.path()).absoluteFilePath())
        QFile::remove(saved.absoluteFilePath()); // not left where it should not have gone
}

TEST_F(PagePictureTest, DestroyingAPageLeavesTheUsersOwnClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    pages()->destroyAllPages();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));

    // Destroying all pages leaves no page object behind, so page 1 has to be shown again before a
    // picture can be placed on it.
    area.showPage(1);
    placePicture(QStringLiteral("http://127.0.0.1:1/a.png"));
    page()->copyImageDataToClipboard();
    pages()->destroyAllPages();
    const QMimeData *left = QGuiApplication::clipboard()->mimeData();
    // The clipboard may report no data at all once the page has taken its picture off.
    EXPECT_TRUE(!left || !left->hasImage());
}

TEST_F(PagePictureTest, DisablingDrawingHidesTheCursorLabelOnce)
{
    int labels = 0;
    QObject counting; // ends the count with the test's locals: the room still sends at teardown
    QObject::connect(room->getMessageService()->messageSender(), &net::MessageSender::signal_messageSend, &counting,
        [&](qint32 cmdId, const QByteArray &) { labels += cmdId == net::cmd::VirovovuMouseMove; });
    roomData()->setDrawEnabled(false);
    EXPECT_EQ(labels, 1);
    EXPECT_FALSE(page()->isDrawEnabled());
    roomData()->setDrawEnabled(true);
    // Switching drawing back on sends no further cursor message; only the switch to off does.
    EXPECT_EQ(labels, 1);
    EXPECT_TRUE(page()->isDrawEnabled());
}

// A page shown while the room's drawing is off takes the switch as it is: leaving it again tells
// the others nothing more, and the switch turned on reaches it.
TEST_F(PagePictureTest, APageShownWhileDrawingIsOffStaysOff)
{
    int labels = 0;
    QObject counting; // ends the count with the test's locals: the room still sends at teardown
    QObject::connect(room->getMessageService()->messageSender(), &net::MessageSender::signal_messageSend, &counting,
        [&](qint32 cmdId, const QByteArray &) { labels += cmdId == net::cmd::VirovovuMouseMove; });
    roomData()->setDrawEnabled(false);
    ASSERT_EQ(labels, 1);
    area.showPage(2);
    EXPECT_FALSE(page()->isDrawEnabled());
    area.showPage(1);
    EXPECT_FALSE(page()->isDrawEnabled());
    EXPECT_EQ(labels, 1);
    roomData()->setDrawEnabled(true);
    EXPECT_TRUE(page()->isDrawEnabled());
    area.showPage(2);
    EXPECT_TRUE(page()->isDrawEnabled());
}

TEST_F(PagePictureTest, PermissionChangeLeavesAStrokeInProgress)
{
    press(QPoint(100, 100));
    move(QPoint(140, 120));
    // The signal is emitted in the middle of the drag, between press and release, when the
    // stroke's command is still open.
    emit roomData()->changPerimission(Virovovu::PermissionRead);
    EXPECT_TRUE(page()->drawCommand());
    emit roomData()->changPerimission(Virovovu::PermissionReadWrite);
    release(QPoint(150, 130));
    // The whole drag still ends as a single undo step.
    EXPECT_EQ(undoStack()->count(), 1);
}

TEST_F(PagePictureTest, ChangingTheToolClearsTheSelectionButTheSameToolDoesNot)
{
    setPen(PenRect);
    click(QPoint(300, 300));
    setPen(PenSelect);
    // A point on the left edge, 30 below the corner, so the click meets the rectangle's outline
    // and not its middle.
    click(page()->strokes().first()->boundingRect().topLeft() + QPoint(0, 30));
    ASSERT_FALSE(page()->selection().isEmpty());
    // Setting the pen with an unchanged type does not count as changing the tool.
    setPen(PenSelect, 8);
    EXPECT_FALSE(page()->selection().isEmpty());
    setPen(PenLine);
    EXPECT_TRUE(page()->selection().isEmpty());
}

TEST_F(PagePictureTest, UndoAndRedoButtonsClearTheSelectionFirst)
{
    setPen(PenRect);
    click(QPoint(300, 300));
    const StrokePtr shape = page()->strokes().first();
    setPen(PenSelect);
    click(shape->boundingRect().topLeft() + QPoint(0, 30));
    ASSERT_FALSE(page()->selection().isEmpty());
    // Undo given as an area command drops the selection, whereas pages()->undo() leaves it in
    // place.
    area.setCmdType(Virovovu::CmdUndo);
    EXPECT_TRUE(page()->selection().isEmpty());
    EXPECT_FALSE(shape->data()->isLive());
    area.setCmdType(Virovovu::CmdRedo);
    EXPECT_TRUE(shape->data()->isLive());
}

// A draw report: "v1-1-<start>-<end>-<duration>-<tag>-<colour>-<width>".
static void expectDrawReport(const QString &report, const QString &tag, const QString &colour, const QString &width)
{
    const QStringList parts = report.split(QLatin1Char('-'));
    // Stops before the indexed reads below if parts are missing. A negative number would also fail
    // here, as its minus sign adds a part.
    ASSERT_EQ(parts.size(), 8) << report.toStdString();
    EXPECT_EQ(parts.at(0), QStringLiteral("v1"));
    EXPECT_EQ(parts.at(1), QStringLiteral("1"));
    // For "v1-1-100-350-250-t-ff0000ff-4" this compares 250 with 350 - 100.
    EXPECT_EQ(parts.at(4).toInt(), parts.at(3).toInt() - parts.at(2).toInt());
    EXPECT_EQ(parts.at(5), tag);
    EXPECT_EQ(parts.at(6), colour);
    EXPECT_EQ(parts.at(7), width);
}

TEST_F(PagePictureTest, TeacherReportsTheDrawingTimeOfEachStroke)
{
    QStringList reports;
    QObject::connect(room->getMessageService()->messageSender(), &net::MessageSender::signal_sendReport,
        [&](const QString &text) { reports.append(text); });
    drag(QPoint(100, 100), QPoint(200, 150));
    ASSERT_EQ(reports.size(), 1);
    expectDrawReport(reports.first(), QStringLiteral("t"), QStringLiteral("ff0000ff"), QStringLiteral("4"));
}

// Another user's free-hand stroke is timed from its start record to its end record under the
// tag "s"; a record of any other pen completes the remote report again.
TEST_F(PagePictureTest, TeacherReportsTheDrawingTimeOfRemoteStrokes)
{
    QStringList reports;
    QObject::connect(room->getMessageService()->messageSender(), &net::MessageSender::signal_sendReport,
        [&](const QString &text) { reports.append(text); });
    MouseMoveData cursor;
    cursor.userId = QStringLiteral("7");
    cursor.strokeType = PenPen;
    page()->showRemoteCursor(&cursor);
    // Builds one record of another user's stroke. Records that share a stroke id belong to the
    // same stroke, so start, continuation and end are sent as three records with id 1.
    const auto remote = [](int strokeId, int penType, int action, QList<Point> points) {
        BrushDataPtr r = makeRecord(penType, points, 6);
        Pen pen = r->pen();
        pen.color = 0xFF00FF00;
        r->setPen(pen);
        r->setStrokeId(strokeId);
        r->setPageId(1);
        r->setDocId(QStringLiteral("doc"));
        r->setAction(action);
        return r;
    };
    page()->receiveStroke(remote(1, PenPen, ActionStart, {Point(100, 100)}));
    page()->receiveStroke(remote(1, PenPen, ActionContinue, {Point(150, 120)}));
    // Start and continuation only gather time; the report waits for the end record.
    EXPECT_TRUE(reports.isEmpty());
    page()->receiveStroke(remote(1, PenPen, ActionEnd, {Point(200, 150)}));
    ASSERT_EQ(reports.size(), 1);
    expectDrawReport(reports.first(), QStringLiteral("s"), QStringLiteral("ff00ff00"), QStringLiteral("6"));

    // A rectangle arrives as a single end record with no start before it, and still yields one
    // report.
    page()->receiveStroke(remote(2, PenRect, ActionEnd, {Point(300, 300)}));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last().split(QLatin1Char('-')).at(5), QStringLiteral("s"));
}
