// The class notice strip: the teacher edits, saves and publishes, students only see; a notice
// arriving while the teacher edits is dropped; failures restore the last good notice.
#include "view/headview/tests/HeaderFixture.h"

#include "model/serialization/serializationCenter.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/WindowHost.h"
#include "view/noticeboard/NoticeBoardFrame.h"
#include "view/noticeboard/NoticeEdit.h"

#include "mirovan/ReportBeacons.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs a real strip inside a large-class room and reaches its widgets by object name, so renaming
// a widget makes these finders return null and the tests crash or fail.
class NoticeBoardTest : public headertest::HeaderFixture
{
protected:
    std::unique_ptr<NoticeBoardFrame> board;

    // Enters the room before the strip exists and sets editable before updateStyle, which builds
    // the widgets that the finders below look up. The extra fields let a test change the lesson it
    // enters.
    void open(const QString &role, bool editable, QJsonObject extra = {})
    {
        enter(role, "largeClass", 2, extra);
        board = std::make_unique<NoticeBoardFrame>();
        board->setEditable(editable);
        board->updateStyle();
        board->resize(320, 120);
        board->show();
    }
    void TearDown() override
    {
        // The strip is destroyed before the base fixture tears down the room it was opened in.
        board.reset();
        HeaderFixture::TearDown();
    }
    NoticeEdit *edit() const { return board->findChild<NoticeEdit *>("notice_edit"); }
    QPushButton *button(const char *name) const { return board->findChild<QPushButton *>(name); }
    QLabel *label(const char *name) const { return board->findChild<QLabel *>(name); }
    void type(const QString &text)
    {
        // Text goes in as key presses, not through a setter, so the tests cover the editor's own
        // input handling.
        edit()->setFocus();
        QTest::keyClicks(edit(), text);
    }
};

TEST_F(NoticeBoardTest, TheTeacherPublishesAnEditedNoticeOnce)
{
    open("teacher", true);
    QSignalSpy published(board.get(), &NoticeBoardFrame::publishNotice);
    EXPECT_TRUE(button("notice_editbtn")->isHidden()) << "hidden until the chat has logged in";
    board->onEnablePublish();
    ASSERT_FALSE(button("notice_editbtn")->isHidden());
    button("notice_editbtn")->click();
    EXPECT_TRUE(board->isEditing());
    // The strip grows from the 120 set in open to 160 for editing, and the save below must bring
    // it back to 120.
    EXPECT_EQ(board->height(), 160);
    type("Homework: page 5 & 6");
    button("noticesavebtn")->click();
    ASSERT_EQ(published.count(), 1);
    // The spaces and the ampersand make this comparison fail if the signal ever carries the raw
    // text.
    EXPECT_EQ(published.first().first().toString(), percentEncodeText("Homework: page 5 & 6"));
    EXPECT_FALSE(board->isEditing());
    EXPECT_EQ(board->height(), 120);

    // Unchanged: no second publication.
    button("notice_editbtn")->click();
    button("noticesavebtn")->click();
    EXPECT_EQ(published.count(), 1);

    // Emptied: published as an empty notice, the strip shows its no-notice text.
    button("notice_editbtn")->click();
    edit()->clear();
    button("noticesavebtn")->click();
    ASSERT_EQ(published.count(), 2);
    EXPECT_EQ(published.last().first().toString(), "");
    EXPECT_FALSE(label("no_notice_titletext")->isHidden());
    // With no notice to show, the teacher's strip is 95 high; the student's is 73, as a later test
    // checks.
    EXPECT_EQ(board->height(), 95);
}

TEST_F(NoticeBoardTest, StartingAnEditIsReportedAsAKeyTip)
{
    open("teacher", true);
    board->onEnablePublish();
    // Recording starts after publishing is enabled, so what is counted comes from the click alone.
    ReportBeacons beacons;
    button("notice_editbtn")->click();
    const QList<qortest::Beacon> reported = beacons.with("subopt", "edit_notice");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().value("opt"), "key_tip");
    EXPECT_EQ(reported.first().value("module"), "common");
    EXPECT_EQ(reported.first().value("code"), "53");
    EXPECT_EQ(QUrl::fromPercentEncoding(reported.first().value("extra").toUtf8()), "teacher_edit_notice");
}

TEST_F(NoticeBoardTest, SavingOfflineExplainsAndKeepsEditing)
{
    open("teacher", true);
    board->onEnablePublish();
    button("notice_editbtn")->click();
    type("x");
    // The connection drops in the middle of an edit. The edit button is disabled, yet saving can
    // still be clicked and must explain why nothing goes out.
    board->onDisablePublish();
    EXPECT_FALSE(button("notice_editbtn")->isEnabled());
    QSignalSpy published(board.get(), &NoticeBoardFrame::publishNotice);
    qortest::LogCapture log;
    // The click is handed over as a callback so that the dialog it raises gets its answer, a
    // rejection, while the click is still being handled.
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { button("noticesavebtn")->click(); });
    EXPECT_TRUE(log.contains("popTipDialog:Sorry,you are offline"));
    EXPECT_TRUE(board->isEditing());
    EXPECT_EQ(published.count(), 0);
}

TEST_F(NoticeBoardTest, ANoticeArrivingDuringAnEditIsDroppedAndTheLimitIs150)
{
    open("teacher", true);
    board->onEnablePublish();
    board->onRecvNotice(percentEncodeText("first"));
    EXPECT_EQ(board->currentNotice(), "first");
    button("notice_editbtn")->click();
    // An edit is open, so this notice is dropped for good: cancelling at the end brings back
    // "first", not "second".
    board->onRecvNotice(percentEncodeText("second"));
    EXPECT_EQ(board->currentNotice(), "first");
    edit()->clear();
    // One key more than the limit: the 151st is refused, the counter stops at 150 and turns red.
    type(QString(151, QLatin1Char('a')));
    EXPECT_EQ(edit()->toPlainText().size(), NoticeBoardFrame::kMaxChars);
    EXPECT_EQ(label("notice_curCharNumLabel")->text(), "150");
    EXPECT_TRUE(label("notice_curCharNumLabel")->styleSheet().contains("color:red"));
    button("noticecancelbtn")->click();
    EXPECT_EQ(edit()->toPlainText(), "first");
}

TEST_F(NoticeBoardTest, AFailedPublicationRestoresTheLastGoodNotice)
{
    // Records the toasts instead of showing them, as "kind:text:milliseconds".
    struct ToastHost : WindowHost
    {
        // Member initialisers run before the constructor body, so this holds the earlier host
        // before setWindowHost replaces it, and the destructor can put it back.
        WindowHost *previous = &windowHost();
        QStringList shown;
        ToastHost() { setWindowHost(this); }
        ~ToastHost() override { setWindowHost(previous); }
        int showToast(EToastTipType kind, const QString &text, int durationMs) override
        {
            shown << QString("%1:%2:%3").arg(int(kind)).arg(text).arg(durationMs);
            return shown.size();
        }
    } toasts;
    open("teacher", true);
    board->onEnablePublish();
    // A successful result is what makes a notice the last good one, so "kept" is the text a later
    // failure falls back to.
    board->slot_onPublishNoticeResult(percentEncodeText("kept"), true);
    button("notice_editbtn")->click();
    edit()->clear();
    type("new");
    button("noticesavebtn")->click();
    // Saving changes the current notice at once, without waiting for the result, and shows no
    // toast yet.
    EXPECT_EQ(board->currentNotice(), "new");
    EXPECT_TRUE(toasts.shown.isEmpty());
    // The failure undoes that early change both in the stored notice and in the editor, and
    // reports it in one toast of 5000 milliseconds.
    board->slot_onPublishNoticeResult(percentEncodeText("new"), false);
    EXPECT_EQ(board->currentNotice(), "kept");
    EXPECT_EQ(edit()->toPlainText(), "kept");
    EXPECT_EQ(toasts.shown, QStringList({"0:noticepublishfailed:5000"}));
}

TEST_F(NoticeBoardTest, StudentsNeverSeeTheEditButton)
{
    open("student", false);
    // Enabling publishing shows the button only on an editable strip, so for a student this call
    // must change nothing visible.
    board->onEnablePublish();
    EXPECT_TRUE(button("notice_editbtn")->isHidden());
    board->refreshView();
    EXPECT_EQ(label("no_notice_titletext")->text(), "No announcement yet");
    EXPECT_EQ(board->height(), 73);
    board->onRecvNotice(percentEncodeText("Quiz on Friday"));
    EXPECT_EQ(edit()->toPlainText(), "Quiz on Friday");
}

TEST_F(NoticeBoardTest, AnExperienceLessonKeepsItsNoticeLocally)
{
    open("teacher", true, {{"lessonType", 2}});
    QSignalSpy published(board.get(), &NoticeBoardFrame::publishNotice);
    board->onRecvNotice(percentEncodeText("shown"));
    // In this lesson type, enabling publishing must not blank a notice that is already on show.
    board->onEnablePublish();
    EXPECT_EQ(board->currentNotice(), "shown") << "nothing kept: the notice shown stays";
    button("notice_editbtn")->click();
    edit()->clear();
    type("local");
    button("noticesavebtn")->click();
    // Saving changed text would emit one signal in an ordinary lesson; here it must emit none.
    EXPECT_EQ(published.count(), 0);
}

} // namespace
