/*
 * Runs a drawing widget in an offline room with faked host interfaces and checks what surrounds
 * the drawing: text typed in place, other users' cursors, picture upload, clipboard keys, command
 * buttons and pen changes. Setup enters the room, ties an area to a frame, shows the first page
 * and takes the widget from the area. Tests then act on the widget or change the room's data, and
 * read the results from signals, from the fakes' records, from the log or from the strokes of the
 * shown page. Teardown closes the area before the room it was given.
 */
#include "interface/tests/HostFakes.h"

#include "TestSupport.h"
#include "control/PageManager.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "model/TextureStroke.h"
#include "new_net/VirovovuMouseMoveMsg.h"
#include "user/RoomData.h"
#include "view/TextEditor.h"
#include "view/UserCursor.h"
#include "view/VirovovuArea.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the upload and keeps the callback for the test to answer.
class UploadingDelegate : public hostfake::Delegate
{
public:
    void uploadImage(const QString &path, Virovovu::IRoomUploadImageCallback *cb) override
    {
        paths.append(path);
        callback = cb;
        // The callback is answered after this call has returned, so a reference is taken here. A
        // test that receives one has to give it back with Release.
        callback->AddRef();
    }
    QStringList paths;
    Virovovu::IRoomUploadImageCallback *callback = nullptr;
};

// An entered offline room with one area in a frame, its widget shown.
class WidgetExtrasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before the room is made, so that nothing the room does while starting comes ahead of
        // it.
        hostfake::useTestHome(home.path());
        room = new RoomImpl;
        room->init(Virovovu::RoleTeacher, &notify, &operate, false, false, false);
        room->enter(1, QStringLiteral("room-1"), Virovovu::RoomType3, QStringLiteral("Ann"));
        frame.resize(640, 480);
        frame.show();
        area.init(&callback, QStringLiteral("doc-1"), room, &frame);
        // The page is shown before the widget is fetched, so tests begin with a current page.
        area.showPage(0);
        widget = area.view();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // One test has already closed the area when this runs, so a second uninit must do no harm.
        // The room comes last and is given up with Release, not delete, as it counts its
        // references.
        area.uninit();
        room->uninit();
        room->Release();
    }
    QString fileOfSize(qint64 size)
    {
        const QString path = home.filePath(QStringLiteral("picture-%1.png").arg(size));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file gets its length without picture data, so the upload tests depend on size alone
        // and not on a readable picture. The size is part of the name, which keeps files of
        // different sizes apart.
        file.resize(size);
        return path;
    }
    MouseMoveData cursorAt(int x, int y, const QString &user = QStringLiteral("7"))
    {
        MouseMoveData data;
        data.x = x;
        data.y = y;
        // The position refers to a sender's area of 320 by 240. Tests pass 640 by 480 as the local
        // size, so both coordinates double.
        data.width = 320;
        data.height = 240;
        data.userId = user;
        data.userName = QStringLiteral("Bo");
        data.strokeType = UserCursor::PenKindPen;
        return data;
    }

    QSharedPointer<PageRender> shownPage() const
    {
        // Looked up anew at each call, because a test may switch pages in between.
        PageManager *pages = area.pageManager();
        return pages->findPage(pages->currentPageId());
    }
    // A picture placed on the shown page from a file: it is left selected.
    StrokePtr placePicture()
    {
        const QString path = home.filePath(QStringLiteral("placed.png"));
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        EXPECT_TRUE(picture.save(path));
        widget->insertImage(path, false);
        return shownPage()->currentStroke();
    }

    QTemporaryDir home;
    hostfake::Notify notify;
    hostfake::Operate operate;
    hostfake::AreaCallBack callback;
    RoomImpl *room = nullptr;
    QFrame frame;
    VirovovuImpl area;
    VirovovuArea *widget = nullptr;
};

} // namespace

TEST_F(WidgetExtrasTest, TextIsTypedInPlaceAndCompletedOnce)
{
    // The pen is read, changed and set back as a whole, so its other properties stay as the room
    // had them.
    Pen pen = room->getRoomData()->getPen();
    pen.color = qRgba(255, 0, 0, 255);
    room->getRoomData()->setPen(pen);
    QSignalSpy started(widget, &VirovovuArea::signal_textEditStarted);
    QSignalSpy changed(widget, &VirovovuArea::signal_textEditChanged);
    QSignalSpy completed(widget, &VirovovuArea::signal_textEditCompeleted);
    // Scrolled before the text is opened, so that page and widget coordinates differ and a mix-up
    // of the two would show.
    widget->scrollTo(40);
    const int offset = widget->scrollOffset();

    widget->startTextEdit(Point(30, 100), QStringLiteral("hi"));
    ASSERT_TRUE(widget->isTextEditing());
    TextEditor *editor = widget->textEditor();
    // The text is placed in page coordinates and the editor in widget coordinates, hence the
    // subtraction.
    EXPECT_EQ(editor->pos(), QPoint(30, 100 - offset));
    EXPECT_EQ(editor->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(editor->font().family(), room->getRoomData()->getFont().family);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().first().toString(), QStringLiteral("hi"));

    QTest::keyClicks(editor, QStringLiteral("!"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), QStringLiteral("hi!"));
    // The third argument is the flag for a change that only appended: "hi!" continues "hi".
    EXPECT_TRUE(changed.first().at(2).toBool());

    // A press beside the text leaves it: one completion although leaving is reported twice.
    const QRect r = editor->textRect();
    // The press lies both to the right of and below the text, and within the editor's viewport.
    QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.right() + 30, r.bottom() + 30));
    QCoreApplication::processEvents();
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().first().toString(), QStringLiteral("hi!"));
    EXPECT_FALSE(widget->isTextEditing());

    // Opening another text completes the open one; cancelling reports nothing.
    widget->startTextEdit(Point(10, 10), QStringLiteral("a"));
    widget->beginTextEdit(Point(20, 20), QStringLiteral("b"));
    // The second completion belongs to "a", closed by opening "b".
    EXPECT_EQ(completed.count(), 2);
    widget->cancelTextEdit();
    // Finishing after a cancel finds no open text, so the count must stay at 2.
    widget->finishTextEdit();
    EXPECT_EQ(completed.count(), 2);
    EXPECT_FALSE(widget->isTextEditing());
}

TEST_F(WidgetExtrasTest, RemoteCursorsScaleCarryTheNameAndGoWhenHidden)
{
    MouseMoveData data = cursorAt(100, 60);
    widget->updateUserCursor(&data, 640, 480);
    UserCursor *cursor = widget->userCursor(QStringLiteral("7"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->penKind(), UserCursor::PenKindPen);
    // x is 100 * 640 / 320 = 200 and y is 60 * 480 / 240 = 120; the pen kind then moves the widget
    // up by 20.
    EXPECT_EQ(cursor->pos(), QPoint(200, 120 - 20));
    EXPECT_EQ(cursor->name(), QStringLiteral("Bo"));
    EXPECT_TRUE(cursor->isVisible());

    room->setRoomFlag(false);
    widget->updateUserCursor(&data, 640, 480);
    // The flag takes effect with the next update: the name is emptied, and the same cursor object
    // stays in use.
    EXPECT_TRUE(cursor->name().isEmpty());
    EXPECT_EQ(widget->userCursor(QStringLiteral("7")), cursor);

    data.shown = false;
    QPointer<UserCursor> gone(cursor);
    widget->updateUserCursor(&data, 640, 480);
    EXPECT_EQ(widget->userCursor(QStringLiteral("7")), nullptr);
    // The widget forgets the cursor at once, but the object is deleted later through a posted
    // event. No event loop runs here, so the event has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    // Hidden for a user without a cursor: nothing is left behind; a zero area width is refused.
    MouseMoveData other = cursorAt(1, 1, QStringLiteral("8"));
    other.shown = false;
    widget->updateUserCursor(&other, 640, 480);
    other.shown = true;
    // The width is the divisor when the position is scaled, so zero cannot give a place. No cursor
    // may be created before this is found out.
    other.width = 0;
    widget->updateUserCursor(&other, 640, 480);
    EXPECT_EQ(widget->userCursor(QStringLiteral("8")), nullptr);
    // Looks at the child widgets too, as a cursor could exist without being listed under a user.
    EXPECT_TRUE(widget->findChildren<UserCursor *>().isEmpty());
    // Null data has only to be survived; there is nothing to check afterwards.
    widget->updateUserCursor(nullptr, 640, 480);
}

TEST_F(WidgetExtrasTest, PicturesUpTo4MiBAreUploadedLargerOnesRefusedInTheRoomsLanguage)
{
    // The delegate lives on the stack and the room holds a reference to it. It has to be taken out
    // of the room before the test ends, because teardown runs after this object is gone.
    UploadingDelegate delegate;
    room->setDelegate(&delegate);

    room->getRoomData()->setLanguage(QStringLiteral("en"));
    // One byte over the limit is the smallest size refused; the file of exactly the limit further
    // down must pass.
    widget->insertImage(fileOfSize(VirovovuArea::MaxUploadBytes + 1), true);
    EXPECT_EQ(operate.tips, QStringList{QStringLiteral("Uploading failed,The pic size can't be over 4M")});
    widget->insertImage(home.filePath(QStringLiteral("missing.png")), true);
    EXPECT_EQ(operate.tips.last(), QStringLiteral("Failed to open image"));
    // Changed in the middle of the test: the language is looked up for each tip, not once at the
    // start.
    room->getRoomData()->setLanguage(QStringLiteral("ch"));
    widget->insertImage(fileOfSize(VirovovuArea::MaxUploadBytes + 1), true);
    EXPECT_EQ(operate.tips.last(), QStringLiteral("上传失败，图片大小不得超过4M"));
    // Neither the refused pictures nor the missing one got as far as the delegate.
    EXPECT_TRUE(delegate.paths.isEmpty());

    const QString fits = fileOfSize(VirovovuArea::MaxUploadBytes);
    widget->insertImage(fits, true);
    ASSERT_EQ(delegate.paths, QStringList{fits});
    EXPECT_EQ(delegate.refs, 1); // only the room's own reference is left
    ASSERT_NE(delegate.callback, nullptr);
    delegate.callback->done(true, QString(), QStringLiteral("http://127.0.0.1:1/p.png"));
    // Gives back the reference taken in uploadImage.
    delegate.callback->Release();
    room->setDelegate(nullptr);
}

TEST_F(WidgetExtrasTest, AFailedUploadReachesItsPictureAndALateResultIsDropped)
{
    UploadingDelegate delegate;
    room->setDelegate(&delegate);
    widget->insertImage(fileOfSize(100), true);
    ASSERT_NE(delegate.callback, nullptr);
    const StrokePtr picture = shownPage()->currentStroke();
    ASSERT_TRUE(picture);
    // The picture gets an address and the uploaded mark first, so that the failure has something
    // to clear. Otherwise the checks after it would hold without any work done.
    picture->data()->setImageUrl(QStringLiteral("local.png"));
    picture->data()->setUploaded(true);

    qortest::LogCapture log;
    delegate.callback->done(false, QStringLiteral("quota exceeded"), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("errorMsg : quota exceeded")));
    EXPECT_TRUE(picture->data()->imageUrl().isEmpty());
    EXPECT_FALSE(picture->data()->uploaded());
    delegate.callback->Release();

    // The area goes away while the next upload runs: its result touches nothing.
    delegate.callback = nullptr;
    // The stored callback was set to null just before, so a pointer found now belongs to this
    // second upload.
    widget->insertImage(fileOfSize(200), true);
    ASSERT_NE(delegate.callback, nullptr);
    // The shared pointer keeps the stroke alive past the area, so it can still be looked at after
    // the late answer.
    const StrokePtr pending = shownPage()->currentStroke();
    area.uninit();
    // The answer reports success with an address. That the address stays empty shows the result
    // was dropped and not just late.
    delegate.callback->done(true, QString(), QStringLiteral("http://127.0.0.1:1/late.png"));
    EXPECT_TRUE(pending->data()->imageUrl().isEmpty());
    EXPECT_EQ(delegate.callback->Release(), -1);
    room->setDelegate(nullptr);
}

TEST_F(WidgetExtrasTest, WithoutADelegateTheUploadIsOnlyLogged)
{
    qortest::LogCapture log;
    // No delegate was set in this test, so the upload ends at the log message.
    widget->insertImage(fileOfSize(100), true);
    EXPECT_TRUE(log.contains(QStringLiteral("roomDelegate is NULL where upload image to OSS")));
    widget->insertImage(QString(), true);
    EXPECT_TRUE(log.contains(QStringLiteral("no file name")));
}

TEST_F(WidgetExtrasTest, AnUploadPathFromTheHostIsLoggedOnOneLine)
{
    const QString path = home.filePath(QStringLiteral("picture\nforged line.png"));
    QFile file(path);
    // The name contains a line break, so this needs a file system that allows one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qortest::LogCapture log;
    widget->insertImage(path, true);
    const QStringList lines = log.messagesWith(QStringLiteral("roomDelegate is NULL where upload image to OSS"));
    // A raw line break in the path would make one message look like two in the log. The message
    // must therefore come once and contain no control character.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << qPrintable(lines.first());
}

TEST_F(WidgetExtrasTest, AnEmptyTextDrawsNothingAndMakesNoLayer)
{
    // The layer must not exist beforehand, or the last check would say nothing about the drawing.
    ASSERT_FALSE(widget->topLayerExists());
    const TextDrawable empty(QString(), QStringLiteral("Sans"), 12);
    const QRect place(10, 10, 120, 30);
    qortest::LogCapture log;
    QRect bounding;
    // Called outside clipImage and endPaint on purpose. An empty text has to return before the
    // check for an open paint, so the complaint must not appear in the log.
    widget->drawText(Pen(), empty, place, &bounding, IVirovovu::TopLayer);
    EXPECT_FALSE(log.contains(QStringLiteral("must call befor"))) << qPrintable(log.text());

    // The same call again inside an open paint, where the layer could be made. It comes into being
    // only when something needs it, and an empty text does not.
    widget->clipImage(nullptr);
    widget->drawText(Pen(), empty, place, &bounding, IVirovovu::TopLayer);
    widget->endPaint();
    EXPECT_FALSE(widget->topLayerExists());
}

TEST_F(WidgetExtrasTest, ControlCAndControlVCopyAndPastePicturesOnlyWhenAllowed)
{
    const QString file = home.filePath(QStringLiteral("pasted.png"));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // Counts by walking the strokes of the shown page, so a paste that reports success without
    // adding a stroke is noticed.
    const auto pictureCount = [&] {
        int n = 0;
        for (const StrokePtr &stroke : shownPage()->strokes())
            n += stroke->kind() == 6 ? 1 : 0;
        return n;
    };

    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        bool keysEnabled;
        bool drawEnabled;
        int pasted;
    };
    // Control has to be the only modifier, and both the keys and drawing have to be enabled. Each
    // of the last four cases breaks one of these conditions and expects no paste.
    const Case cases[] = {
        {"control alone", Qt::ControlModifier, true, true, 1},
        {"control and shift", Qt::ControlModifier | Qt::ShiftModifier, true, true, 0},
        {"clipboard keys off", Qt::ControlModifier, false, true, 0},
        {"drawing disabled", Qt::ControlModifier, true, false, 0},
        {"no control", Qt::NoModifier, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard takes ownership of the data, so each case makes a new object and does not
        // delete it. It holds a file address and no pixels.
        auto *urls = new QMimeData;
        urls->setUrls({QUrl::fromLocalFile(file)});
        clipboard->setMimeData(urls);
        widget->setClipboardKeysEnabled(c.keysEnabled);
        room->getRoomData()->setDrawEnabled(c.drawEnabled);
        // Pictures from earlier cases stay on the page, so only the increase is compared.
        const int before = pictureCount();
        callback.pasted = 0;
        QTest::keyClick(widget, Qt::Key_V, c.modifiers);
        EXPECT_EQ(callback.pasted, c.pasted);
        EXPECT_EQ(pictureCount(), before + c.pasted);
        // Both switches go back on, or a case would pass its setting to the next one and to the
        // copy after the loop.
        widget->setClipboardKeysEnabled(true);
        room->getRoomData()->setDrawEnabled(true);
    }

    // The pasted picture is left selected: Ctrl+C puts its pixels on the clipboard.
    ASSERT_FALSE(clipboard->mimeData()->hasImage());
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard->mimeData()->hasImage());
}

TEST_F(WidgetExtrasTest, ScrollingCarriesTheEditorAndTheRemoteCursorsAlong)
{
    widget->startTextEdit(Point(30, 100), QStringLiteral("hi"));
    MouseMoveData at = cursorAt(100, 100);
    widget->updateUserCursor(&at, 640, 480);
    UserCursor *cursor = widget->userCursor(QStringLiteral("7"));
    ASSERT_NE(cursor, nullptr);
    TextEditor *editor = widget->textEditor();
    // Both places are noted before the first scroll, and later checks measure from here.
    const QPoint editorAt = editor->pos();
    const QPoint cursorAtStart = cursor->pos();

    ASSERT_TRUE(widget->scrollTo(40));
    EXPECT_EQ(editor->pos(), editorAt - QPoint(0, 40));
    EXPECT_EQ(cursor->pos(), cursorAtStart - QPoint(0, 40));
    // Scrolling back to 10 moves both down by 30 from where they were at 40. The expected place is
    // still 10 above the start, so an error in the first move would not be carried along unseen.
    ASSERT_TRUE(widget->scrollTo(10));
    EXPECT_EQ(editor->pos(), editorAt - QPoint(0, 10));
    EXPECT_EQ(cursor->pos(), cursorAtStart - QPoint(0, 10));
}

TEST_F(WidgetExtrasTest, HidingTheWidgetHidesTheRemoteCursors)
{
    MouseMoveData first = cursorAt(10, 10);
    MouseMoveData second = cursorAt(50, 50, QStringLiteral("8"));
    widget->updateUserCursor(&first, 640, 480);
    widget->updateUserCursor(&second, 640, 480);
    widget->hide();
    for (const QString &user : {QStringLiteral("7"), QStringLiteral("8")}) {
        // Hiding keeps the cursors listed under their users; they are not deleted.
        ASSERT_NE(widget->userCursor(user), nullptr);
        // isHidden, not isVisible: a child of a hidden widget is invisible in any case, while
        // isHidden is true only if the cursor itself was hidden.
        EXPECT_TRUE(widget->userCursor(user)->isHidden()) << qPrintable(user);
    }
}

TEST_F(WidgetExtrasTest, DisablingDrawingCompletesTheOpenText)
{
    QSignalSpy completed(widget, &VirovovuArea::signal_textEditCompeleted);
    widget->startTextEdit(Point(30, 100), QStringLiteral("hi"));
    // Only the room's data is changed, so the widget has to learn of it by itself and close the
    // text. The text is completed, not cancelled, and nothing typed is lost.
    room->getRoomData()->setDrawEnabled(false);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().first().toString(), QStringLiteral("hi"));
    EXPECT_FALSE(widget->isTextEditing());
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WidgetExtrasTest, CommandButtonsActOnTheShownPage)
{
    const StrokePtr picture = placePicture();
    ASSERT_TRUE(picture && picture->data()->isLive());
    widget->onCmdClicked(Virovovu::ClickDeleteSelection);
    // Deleting takes the live mark off the stroke, and undo and redo switch it back and forth. The
    // same pointer can therefore be checked at each step.
    EXPECT_FALSE(picture->data()->isLive());
    widget->onCmdClicked(Virovovu::ClickUndo);
    EXPECT_TRUE(picture->data()->isLive());
    widget->onCmdClicked(Virovovu::ClickRedo);
    EXPECT_FALSE(picture->data()->isLive());

    // A new picture is needed because the redo has left the first one deleted, and clearing must
    // have something live to remove.
    const StrokePtr second = placePicture();
    ASSERT_TRUE(second && second->data()->isLive());
    widget->onCmdClicked(Virovovu::ClickClearPage);
    EXPECT_FALSE(second->data()->isLive());
}

TEST_F(WidgetExtrasTest, APenOtherThanSelectDropsTheSelectionOfPagesAfterTheFirst)
{
    struct Case {
        int page;
        int pen;
        bool dropped;
    };
    // The first page, 0, keeps its selection even with a line pen, and the select pen keeps it on
    // later pages. Only a later page together with another pen drops it.
    const Case cases[] = {
        {1, PenLine, true},
        {2, PenText, true},
        {1, PenSelect, false},
        {0, PenLine, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", pen " << c.pen);
        area.showPage(c.page);
        // Each case places its own picture, which leaves it selected. Page 1 comes up twice, and
        // its first case has dropped the selection.
        ASSERT_TRUE(placePicture());
        ASSERT_FALSE(shownPage()->selection().isEmpty());
        // A copy is changed and the room's own pen stays as it is, so each case starts from the
        // same pen.
        Pen pen = room->getRoomData()->getPen();
        pen.type = c.pen;
        // Straight to the widget: the page's own pen slot drops the selection on every change.
        widget->onPenChange(pen);
        EXPECT_EQ(shownPage()->selection().isEmpty(), c.dropped);
    }
}
