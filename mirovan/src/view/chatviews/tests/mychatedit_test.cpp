// The chat editor and the chat input: sending piece by piece, the limits of length, pictures,
// sizes and rate, pasting, the login and mute states, and the forbid-all button.
#include "ChatTestSupport.h"

#include "adapter/business/BusinessService.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "tests/LogCapture.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/MyChatEdit.h"
#include "view/snapshootview/SnappopupMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

using qortest::waitUntil;

// Records the pictures handed to the business service for upload.
class UploadRecorder : public contexttest::ScriptedService
{
public:
    // In the order of the calls, which is the order of the pictures in the editor.
    QList<UploadPicInfo> uploads;
    // Keeps the picture's description and gives back a default result, so nothing leaves the
    // process and a test can check what would have been uploaded.
    UploadPicResult uploadPicture(const QString &, const UploadPicInfo &info, const QString &, const QString &,
                                  const QString &, const QString &) override
    {
        uploads << info;
        return {};
    }
};

// Tests drive a real editor or input frame by key clicks, clipboard and slots. Texts come out as
// signals of the editor, while pictures end up in the recorder that SetUp installs as the business
// service.
class ChatEditTest : public chattest::ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        auto recorder = std::make_unique<UploadRecorder>();
        // Taken before the std::move below, after which the unique_ptr is empty. The context owns
        // the recorder from then on, and this pointer is just a view of it.
        uploads = recorder.get();
        recorder->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
        recorder->classConfig = {{QStringLiteral("classKey"), QStringLiteral("1")}};
        // Here service still points to the base fixture's service. The user configuration has to
        // be copied before that service is replaced.
        recorder->userConfig = service->userConfig;
        context()->replaceBusinessService(std::move(recorder));
        // Points the fixture at the service now in use, so that later changes through service
        // reach the recorder and not the one replaced.
        service = uploads;
        ASSERT_TRUE(pictures.isValid());
    }

    // Joins first and then marks the user as in the room. May be called again within a test to
    // change the class or lesson type, but before the editor or frame of that round is made.
    void enter(const QString &category, const QString &type = QStringLiteral("student"), int lessonType = 0)
    {
        join(type, QStringLiteral("u1"), category, lessonType);
        context()->getRunTimeState()->setInRoom(true);
    }

    // Writes a blue picture and, if asked, fills the file with zero bytes up to exactly padTo: a
    // picture of 300 bytes with padTo 1000 gets 700 more. PNG readers stop at the end chunk, so
    // the filling changes the size alone. padTo must not be below the size of the bare picture.
    QString picture(const QString &name, int width, int height, qint64 padTo = 0)
    {
        const QString path = pictures.filePath(name);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The format is given outright, so the file holds PNG data whatever extension its name
        // has.
        EXPECT_TRUE(image.save(path, "PNG"));
        if (padTo > 0) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::Append));
            file.write(QByteArray(int(padTo - file.size()), '\0'));
        }
        return path;
    }

    // Goes through the real clipboard, as a user's paste does. The clipboard takes ownership of
    // data, so callers create it with new and must not delete it or put it on the stack.
    void paste(MyChatEdit &edit, QMimeData *data)
    {
        QApplication::clipboard()->setMimeData(data);
        edit.paste();
    }

    // Not owned; valid as long as the context keeps the recorder as its service.
    UploadRecorder *uploads = nullptr;
    QTemporaryDir pictures;
};

TEST_F(ChatEditTest, ReturnSendsTextsAndPicturesPieceByPieceInOrder)
{
    enter(QStringLiteral("1vsN"));
    MyChatEdit edit;
    edit.resize(450, 60);
    edit.show();
    QSignalSpy sent(&edit, &MyChatEdit::confirmSend);
    // Enables the editor and marks it as logged in; before this, Return would not send.
    edit.onChatLogInSuccess();
    QTest::keyClicks(&edit, QStringLiteral("it's one"));
    const QString path = picture(QStringLiteral("p.png"), 1000, 1000);
    // Sent through the notification center, as a finished screenshot would be, and not to the
    // editor itself. The picture lands at the cursor, between the two typed texts.
    emit NotificationCenter::instance()->signal_insertImageToImFromScreenShot(QStringLiteral("p.png"), 1000, 1000, path);
    QTest::keyClicks(&edit, QStringLiteral("two"));
    QTest::keyClick(&edit, Qt::Key_Return);
    // Two texts and one picture make two signals, since the picture goes to the upload service. It
    // also splits the text: without it "it's one" and "two" would be a single message.
    ASSERT_EQ(sent.count(), 2);
    // The apostrophe leaves the editor with a backslash before it, ready for a script string. The
    // flag next to it is true for a send that was accepted.
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("it\\'s one"));
    EXPECT_TRUE(sent.at(0).at(1).toBool());
    EXPECT_EQ(sent.at(1).at(0).toString(), QStringLiteral("two"));
    ASSERT_EQ(uploads->uploads.size(), 1);
    EXPECT_EQ(uploads->uploads.at(0).filename, QStringLiteral("p.png"));
    // The natural width goes up with the picture and not the smaller one at which the editor shows
    // it.
    EXPECT_EQ(uploads->uploads.at(0).width, 1000);
    EXPECT_EQ(uploads->uploads.at(0).localPath, path);
    EXPECT_EQ(uploads->uploads.at(0).sendertag, QStringLiteral("im"));
    EXPECT_TRUE(edit.toPlainText().isEmpty());

    // Whitespace only: cleared, nothing sent.
    QTest::keyClicks(&edit, QStringLiteral("   "));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(sent.count(), 2);
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    // Shift+Return sends as well.
    QTest::keyClicks(&edit, QStringLiteral("three"));
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(sent.count(), 3);
    // Compares the start alone, so a line break put in by Shift+Return may remain in the text.
    EXPECT_TRUE(sent.at(2).at(0).toString().startsWith(QStringLiteral("three")));
    // Two pasted lines go as two messages.
    auto *lines = new QMimeData;
    lines->setText(QStringLiteral("four\nfive"));
    paste(edit, lines);
    QTest::keyClick(&edit, Qt::Key_Return);
    // Three sends so far and two more for the pasted lines; both lines leave on one Return.
    ASSERT_EQ(sent.count(), 5);
    EXPECT_EQ(sent.at(3).at(0).toString(), QStringLiteral("four"));
    EXPECT_EQ(sent.at(4).at(0).toString(), QStringLiteral("five"));
}

TEST_F(ChatEditTest, PicturesAreScaledCountedAndSizeChecked)
{
    enter(QStringLiteral("1vsN"));
    MyChatEdit edit;
    edit.resize(450, 60);
    edit.show();
    edit.onChatLogInSuccess();
    const QString big = picture(QStringLiteral("big.png"), 1000, 1000);
    // Called by name and in the same thread, so the picture is in the document when the call
    // returns.
    QMetaObject::invokeMethod(&edit, "slot_insertImage", Q_ARG(QString, "big.png"), Q_ARG(int, 1000), Q_ARG(int, 1000),
                              Q_ARG(QString, big));
    // The picture is the first thing in an empty document, so its format is that of the first
    // fragment in the first block.
    const QTextImageFormat shown = edit.document()->begin().begin().fragment().charFormat().toImageFormat();
    // Guards the numbers below. The width allowed is half of the viewport less 50, so a viewport
    // of 290 or more allows at least 120, and a square picture of 1000 is then cut to 120 by 120
    // by the height.
    ASSERT_GE((edit.viewport()->width() - 50) / 2, 120); // the height limit decides
    EXPECT_EQ(int(shown.width()), 120);
    EXPECT_EQ(int(shown.height()), 120);
    EXPECT_EQ(shown.intProperty(MyChatEdit::kNaturalWidth), 1000);

    // A pair around the limit: a file of exactly the limit is taken, and one byte more is refused.
    const QString exact = picture(QStringLiteral("exact.png"), 10, 10, MyChatEdit::kMaxPictureBytes);
    const QString over = picture(QStringLiteral("over.png"), 10, 10, MyChatEdit::kMaxPictureBytes + 1);
    QMetaObject::invokeMethod(&edit, "slot_insertImage", Q_ARG(QString, "over.png"), Q_ARG(int, 10), Q_ARG(int, 10),
                              Q_ARG(QString, over));
    EXPECT_EQ(edit.hintText(), QStringLiteral("The picture size can't be over 4M"));
    // The picture inserted first still counts and the refused one doesn't, so the four inserted
    // next bring the count to 5.
    EXPECT_EQ(edit.pictureCount(), 1);
    for (int i = 0; i < 4; ++i) {
        QMetaObject::invokeMethod(&edit, "slot_insertImage", Q_ARG(QString, QStringLiteral("e%1.png").arg(i)),
                                  Q_ARG(int, 10), Q_ARG(int, 10), Q_ARG(QString, exact));
    }
    EXPECT_EQ(edit.pictureCount(), 5);
    // Small enough in bytes, so the number of pictures is the sole ground for refusing it. The
    // hint must change from the one about size.
    QMetaObject::invokeMethod(&edit, "slot_insertImage", Q_ARG(QString, "sixth.png"), Q_ARG(int, 10), Q_ARG(int, 10),
                              Q_ARG(QString, exact));
    EXPECT_EQ(edit.pictureCount(), 5);
    EXPECT_EQ(edit.hintText(), QStringLiteral("5 pictures limit"));
}

TEST_F(ChatEditTest, PastedFilesTextAndImages)
{
    enter(QStringLiteral("1vsN"));
    MyChatEdit edit;
    edit.resize(450, 60);
    edit.show();
    edit.onChatLogInSuccess();
    auto *files = new QMimeData;
    // Both files hold PNG data, so the count of 1 shows that the name decides: a.PNG passes
    // whatever the case of its extension, and b.gif is left out.
    files->setUrls({QUrl::fromLocalFile(picture(QStringLiteral("a.PNG"), 8, 8)),
                    QUrl::fromLocalFile(picture(QStringLiteral("b.gif"), 8, 8))});
    paste(edit, files);
    EXPECT_EQ(edit.pictureCount(), 1);
    // An image copied as such has no file or name behind it, and must still be added as a picture.
    auto *image = new QMimeData;
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    image->setImageData(red);
    paste(edit, image);
    EXPECT_EQ(edit.pictureCount(), 2);

    // 600 pasted characters, with or without a line feed after them: exactly the first 500 stay,
    // cut in one edit with one hint.
    QString long600;
    // The letters run in a cycle of 26, so a cut at the wrong place or a piece kept from the end
    // would differ from the first 500 characters.
    for (int i = 0; i < 600; ++i)
        long600 += QChar('a' + i % 26);
    for (const QString &pasted : {long600, long600 + QLatin1Char('\n')}) {
        SCOPED_TRACE(pasted.size());
        // Empties the editor of the pictures or text from before. It comes ahead of the spy, so
        // that this change isn't counted with those of the paste.
        edit.clear();
        QSignalSpy changes(&edit, &QTextEdit::textChanged);
        auto *text = new QMimeData;
        text->setText(pasted);
        paste(edit, text);
        EXPECT_EQ(edit.toPlainText(), long600.left(500));
        EXPECT_EQ(edit.hintText(), QStringLiteral("500 characters limit "));
        EXPECT_EQ(changes.count(), 1);
    }
}

TEST_F(ChatEditTest, AOneLineTextFitsTheHeightButNotBelowSixty)
{
    enter(QStringLiteral("1vsN"));
    MyChatEdit edit;
    edit.resize(300, 100);
    edit.show();
    edit.onChatLogInSuccess();
    QSignalSpy fitted(&edit, &MyChatEdit::areaheighChanged);
    QTest::keyClicks(&edit, QStringLiteral("a"));
    const int documentHeight = int(edit.document()->size().height());
    // Makes sure that the lower bound is what decides: the document and its margin of 11 must come
    // to less than 60.
    ASSERT_LT(documentHeight + 11, 60);
    ASSERT_EQ(fitted.count(), 1);
    // The signal carries the plain difference to the old height of 100, not the bounded one. A
    // document 20 high gives 20 + 11 - 100 = -69, while the editor itself stops at 60.
    EXPECT_EQ(fitted.at(0).at(0).toInt(), documentHeight + 11 - 100);
    EXPECT_EQ(edit.height(), 60);
}

TEST_F(ChatEditTest, LoggedOutSendsAreRefusedAndTheTextStays)
{
    const struct
    {
        int lessonType;
        bool experience;
    } cases[] = {{0, false}, {2, true}};
    // The class is entered anew for each row with its lesson type, and the editor is made after
    // that.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lessonType);
        enter(QStringLiteral("1vsN"), QStringLiteral("student"), c.lessonType);
        MyChatEdit edit;
        edit.show();
        QSignalSpy sent(&edit, &MyChatEdit::confirmSend);
        QSignalSpy local(&edit, &MyChatEdit::confirmSendInExperienceLesson);
        // Unmuted while logged out: enabled, but still not logged in.
        edit.setUnspeakState(false);
        EXPECT_TRUE(edit.isEnabled());
        // The spaces around the word tell the two results apart: the text that is shown locally is
        // trimmed to "hi", while the editor keeps what was typed.
        QTest::keyClicks(&edit, QStringLiteral(" hi "));
        QTest::keyClick(&edit, Qt::Key_Return);
        // Return has already put its line break in when the send is refused, hence the "\n" at the
        // end.
        EXPECT_EQ(edit.toPlainText(), QStringLiteral(" hi \n"));
        if (c.experience) {
            EXPECT_EQ(sent.count(), 0);
            ASSERT_EQ(local.count(), 1);
            EXPECT_EQ(local.at(0).at(0).toString(), QStringLiteral("hi"));
        } else {
            ASSERT_EQ(sent.count(), 1);
            // A refused send is still signalled, with an empty text and false, so that the
            // receiver can tell it from an accepted one. In an experience lesson the text goes out
            // by the local signal instead.
            EXPECT_EQ(sent.at(0), (QList<QVariant>{QString(), false}));
        }
    }
}

TEST_F(ChatEditTest, AnExperienceLessonShowsTheTypedTextAsItIs)
{
    enter(QStringLiteral("1vsN"), QStringLiteral("student"), 2);
    // Holds both quotes and backslashes. An escape applied once too often would show up on the
    // page as extra backslashes.
    const QString typed = QStringLiteral("it's \"ok\" \\o/");
    // Both login states must give the same display, though the editor may take a different way to
    // it in each.
    for (const bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn);
        // As the chat frame wires them.
        ChatWebView view;
        view.setHtml(chattest::recordingPage(), QUrl(QStringLiteral("http://127.0.0.1/")));
        MyChatEdit edit;
        QObject::connect(&edit, &MyChatEdit::confirmSendInExperienceLesson, &view, &ChatWebView::appendText);
        edit.show();
        edit.setUnspeakState(false);
        if (loggedIn)
            edit.onChatLogInSuccess();
        QTest::keyClicks(&edit, typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        // The whole list is compared, so a text shown twice fails as well as one that was altered.
        EXPECT_EQ(chattest::pageCalls(view).filter(QStringLiteral("CHATDIS.")),
                  QStringList{QStringLiteral("CHATDIS.addSendMsgDisplayItemWhenSend(") + typed + QLatin1Char(')')});
    }
}

TEST_F(ChatEditTest, ALargeClassTakesThreeSendsAWindow)
{
    enter(QStringLiteral("largeClass"));
    MyChatEdit edit;
    edit.show();
    edit.onChatLogInSuccess();
    QSignalSpy sent(&edit, &MyChatEdit::confirmSend);
    // m0 to m2 use up the three sends of the window, and m3 is the one refused.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClicks(&edit, QStringLiteral("m%1").arg(i));
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    EXPECT_EQ(sent.count(), 3);
    EXPECT_EQ(edit.hintText(), QStringLiteral("Send too often!"));
    // The refused text stays, followed by the line break that Return added, so the start alone is
    // compared.
    EXPECT_TRUE(edit.toPlainText().startsWith(QStringLiteral("m3")));
    // The window began with the first send and repeats every 5 seconds.
    const QList<QTimer *> timers = edit.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers.at(0)->isActive());
    EXPECT_FALSE(timers.at(0)->isSingleShot());
    EXPECT_EQ(timers.at(0)->interval(), 5000);
    // The window ends: sends are taken again.
    QMetaObject::invokeMethod(&edit, "resetTimer");
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(sent.count(), 4);
    // The line break left by the refused Return is gone: the text is trimmed before it is sent.
    EXPECT_EQ(sent.at(3).at(0).toString(), QStringLiteral("m3"));
}

TEST_F(ChatEditTest, StatesSetEnablingAndPlaceholder)
{
    enter(QStringLiteral("1vsN"));
    MyChatEdit edit;
    // The steps build on each other: one editor goes through them in turn, so their order is part
    // of the test. Muting turns the editor off but leaves it logged in, and a disconnect undoes
    // both the login and the enabling.
    const struct
    {
        std::function<void()> step;
        bool enabled;
        bool loggedIn;
        QString placeholder;
    } steps[] = {
        {[] {}, false, false, "Waiting to enter the classroom..."},
        {[&] { edit.onChatLogInSuccess(); }, true, true, "Enter here"},
        {[&] { edit.setUnspeakState(true); }, false, true, "You are muted."},
        {[&] { edit.setUnspeakState(false); }, true, true, "Enter here"},
        {[&] { edit.onChatDisconnect(); }, false, false, "Waiting to enter the classroom..."},
    };
    for (const auto &s : steps) {
        s.step();
        EXPECT_EQ(edit.isEnabled(), s.enabled) << s.placeholder.toStdString();
        EXPECT_EQ(edit.isLoggedIn(), s.loggedIn);
        EXPECT_EQ(edit.placeholderText(), s.placeholder);
    }
}

TEST_F(ChatEditTest, TheInputFrameHoldsTheToolsOfItsClassMode)
{
    const struct
    {
        QString category;
        QString type;
        QString smallClassMode;
        QString token;
        QStringList buttons;
    } cases[] = {
        {"smallClass", "student", "super", "tok", {"snapShotButton", "sendChatMsgButton"}},
        {"smallClass", "student", "", "tok", {"snapShotButton", "loadImageButton", "sendChatMsgButton"}},
        {"largeClass", "teacher", "", "tok", {"snapShotButton", "forbiddenButton", "sendChatMsgButton"}},
        {"1vsN", "teacher", "", "tok", {"snapShotButton", "loadImageButton", "forbiddenButton", "sendChatMsgButton"}},
        {"1vs1", "teacher", "", "tok", {"snapShotButton", "sendChatMsgButton"}},
        {"largeClass", "teacher", "", "", {"sendChatMsgButton"}},
    };
    // The context and service are set up again for each row, and what the row needs follows: the
    // strings, the class lines and the join. The class mode has to be set before setup(), which
    // chooses the buttons.
    for (const auto &c : cases) {
        SCOPED_TRACE((c.category + "/" + c.type + "/" + c.smallClassMode).toStdString());
        fresh();
        start();
        UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
        join(c.type, QStringLiteral("u1"), c.category, 0, c.token);
        context()->setConfigValue(QStringLiteral("smallClassMode"), c.smallClassMode);
        ChatInputFrame frame;
        frame.setup();
        QStringList names;
        for (QPushButton *button : frame.findChildren<QPushButton *>())
            names << button->objectName();
        // A list is compared, not a set, so the order in which the frame holds its buttons counts
        // too.
        EXPECT_EQ(names, c.buttons);
        EXPECT_EQ(frame.height(), c.category == "1vs1" ? 62 : 152);
        // A request to shrink by far more than there is: 152 - 500 would be below zero. The frame
        // must keep its starting height as the least.
        QMetaObject::invokeMethod(&frame, "contentHeighChange", Q_ARG(int, -500));
        EXPECT_EQ(frame.height(), c.category == "1vs1" ? 62 : 152);
    }
}

TEST_F(ChatEditTest, TheSnapshotButtonTakesTheChatsSnapshotOrOpensItsMenuByClassMode)
{
    // The lesson type goes before the class mode: the same "1vs1" takes a snapshot in an
    // experience lesson and opens the menu otherwise. Two rows expect neither, and there the click
    // must leave both alone.
    const struct
    {
        QString category;
        int lessonType;
        bool snapshot;
        bool menu;
    } cases[] = {
        {"largeClass", 0, true, false},
        {"1vs1", 2, true, false}, // an experience lesson
        {"1vs1", 0, false, true},
        {"1vsN", 0, false, false}, // the snapshot bubble does the work
        {"smallClass", 0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.category + "/" + QString::number(c.lessonType)).toStdString());
        enter(c.category, QStringLiteral("student"), c.lessonType);
        ChatInputFrame frame;
        frame.setup();
        frame.show();
        QPushButton *button = frame.findChild<QPushButton *>(QStringLiteral("snapShotButton"));
        ASSERT_NE(button, nullptr);
        // The notification center is shared by the whole process, so a new spy in each round
        // starts its count from zero.
        QSignalSpy taken(NotificationCenter::instance(), &NotificationCenter::signal_takeSnapshot);
        button->click();
        // The tag "im" marks the snapshot as one for the chat; a picture sent from the editor
        // carries the same tag.
        ASSERT_EQ(taken.count(), c.snapshot ? 1 : 0);
        if (c.snapshot)
            EXPECT_EQ(taken.at(0).at(0).toString(), QStringLiteral("im"));
        // The menu may not exist at all in modes that don't use it, so the pointer is checked
        // first and a missing menu counts as closed.
        EXPECT_EQ(frame.snapPopupMenu() && frame.snapPopupMenu()->isVisible(), c.menu);
        if (c.menu) {
            // A second click closes the open menu.
            button->click();
            EXPECT_FALSE(frame.snapPopupMenu() && frame.snapPopupMenu()->isVisible());
        }
    }
}

TEST_F(ChatEditTest, ForbidAllFollowsClicksResultsAndTheMuteList)
{
    enter(QStringLiteral("largeClass"), QStringLiteral("teacher"));
    ChatInputFrame frame;
    frame.setup();
    QPushButton *button = frame.forbiddenButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Silenced all"));
    // The state and the tooltip change at once, before the server has answered. The result handed
    // in below can then take the change back.
    button->click();
    EXPECT_TRUE(frame.isForbiddenAll());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Cancelled silence all"));
    // The chat server refused: the class is not muted, and the button says so again.
    frame.slotUnspeakOpResult(QStringLiteral("0"), QStringLiteral("enable"), 0);
    EXPECT_FALSE(frame.isForbiddenAll());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Silenced all"));

    // "0" together with a student's id doesn't count as silence for all; the list must hold "0"
    // alone, as it does further down.
    frame.slotUnspeakList(QStringLiteral("[\"0\",\"s1\"]"));
    EXPECT_FALSE(frame.isForbiddenAll());
    {
        // The list comes from the chat page: logged on one line whatever it holds, and no mute.
        LogCapture log;
        frame.slotUnspeakList(QStringLiteral("[\"s1\"]\nforged: line"));
        // The expected text is a raw string, so its \n is a backslash and an n: the line feed must
        // be written out in the log and not start a line of its own.
        qortest::expectOneLineEach(log, {QStringLiteral("ChatInputFrame::slotUnspeakList")},
                                   QStringLiteral(R"(["s1"]\nforged: line)"));
        EXPECT_FALSE(frame.isForbiddenAll());
    }
    frame.slotUnspeakList(QStringLiteral("[\"0\"]"));
    EXPECT_TRUE(frame.isForbiddenAll());
    // A successful mute of one student ends the silence for all in the button's state, though it
    // was on just before.
    frame.slotUnspeakOpResult(QStringLiteral("s1"), QStringLiteral("enable"), 1);
    EXPECT_FALSE(frame.isForbiddenAll());
    // The same answer for "0" turns it on again without a click, so the button follows results
    // that it didn't ask for.
    frame.slotUnspeakOpResult(QStringLiteral("0"), QStringLiteral("enable"), 1);
    EXPECT_TRUE(frame.isForbiddenAll());

    // The own mute leaves a teacher's tools alone.
    frame.setSelfUnspeak(true);
    EXPECT_TRUE(frame.findChild<QPushButton *>(QStringLiteral("snapShotButton"))->isEnabled());
}

// The counterpart of the teacher's case above: for a student the own mute reaches the buttons that
// put pictures into the chat.
TEST_F(ChatEditTest, AStudentsPictureToolsGoOffWhileMuted)
{
    enter(QStringLiteral("1vsN"));
    ChatInputFrame frame;
    frame.setup();
    // Called directly, with no server or editor involved; both picture buttons exist in this class
    // mode, so the lookups below find them.
    frame.setSelfUnspeak(true);
    EXPECT_FALSE(frame.findChild<QPushButton *>(QStringLiteral("snapShotButton"))->isEnabled());
    EXPECT_FALSE(frame.findChild<QPushButton *>(QStringLiteral("loadImageButton"))->isEnabled());
    // Lifting the mute has to turn the tools on again, or a student would stay without them until
    // the frame is made anew.
    frame.setSelfUnspeak(false);
    EXPECT_TRUE(frame.findChild<QPushButton *>(QStringLiteral("loadImageButton"))->isEnabled());
}

} // namespace
