// How the teacher's save-all of the blackboard writing ends: with the result or the retry offer,
// its lasting toast closed, also when the page on screen cannot be taken; a retry that fails
// again offers the retry again.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "view/dialog/ConfirmDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherSaveAllEndTest : public TeacherBoardFixture
{
protected:
    QTemporaryDir chosen;
    QStringList retryAnswers; // what the teacher answers each retry offer, in order ("retry" or not)
    int retryOffers = 0;

    // A class whose front document is a picture, the folder dialog answered with the test's folder.
    void joinWithPicture()
    {
        joinRunningClass({});
        ASSERT_TRUE(waitForFrontDocument(QStringLiteral("0.blank")));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = chosen.filePath("board.png");
        ASSERT_TRUE(image.save(path));
        board()->openDoc(path);
        ASSERT_TRUE(waitForFrontDocument(path));
        const QString retryText = UISettings::instance()->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText"));
        answerer->custom = [this, retryText](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                files->setDirectory(chosen.path());
                QMetaObject::invokeMethod(files, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
                return true;
            }
            auto *offer = qobject_cast<ConfirmDialog *>(dialog);
            const QLabel *label = offer ? offer->findChild<QLabel *>(QStringLiteral("text")) : nullptr;
            if (!label || label->text() != retryText)
                return false;
            const bool retry = retryOffers < retryAnswers.size() && retryAnswers.at(retryOffers) == "retry";
            ++retryOffers;
            QMetaObject::invokeMethod(offer, retry ? "clickOk" : "clickCancel", Qt::QueuedConnection);
            return true;
        };
    }

    QStringList pdfs() const { return QDir(chosen.path()).entryList({"*.pdf"}, QDir::Files); }
};

} // namespace

TEST_F(TeacherSaveAllEndTest, APageThatCannotBeTakenStillEndsTheSaveAllFromWhatIsCached)
{
    ASSERT_NO_FATAL_FAILURE(joinWithPicture());
    // Nothing cached and the drawing layer hidden: the save-all ends with the retry offer.
    ASSERT_TRUE(board()->getWhiteBoardPanel()->isHidden());
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(retryOffers, 1);
    EXPECT_FALSE(toastShown("saveingBlackBoardWringAlll"));
    EXPECT_TRUE(pdfs().isEmpty());
    // The page cached while shown; hidden again, the save-all writes the PDF of the cache.
    board()->getWhiteBoardPanel()->show();
    emit NotificationCenter::instance()->signal_beforeChangeDocPage();
    board()->getWhiteBoardPanel()->hide();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(retryOffers, 1);
    EXPECT_EQ(pdfs().size(), 1);
    EXPECT_FALSE(toastShown("saveingBlackBoardWringAlll"));
    EXPECT_TRUE(toastShown("saveingBlackSaveAlllUpdate"));
}

TEST_F(TeacherSaveAllEndTest, EachRetryThatFailsAgainOffersTheRetryAgainUntilTheTeacherDeclines)
{
    ASSERT_NO_FATAL_FAILURE(joinWithPicture());
    retryAnswers = QStringList{"retry", "retry", "cancel"};
    // Nothing is ever cached while the drawing layer is hidden, so every try fails.
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    ASSERT_TRUE(qortest::waitUntil([&] { return retryOffers == 3; }, 20000));
    // The declined offer ends it: a call posted after it runs with no fourth offer before it.
    bool marker = false;
    QTimer::singleShot(0, board(), [&] { marker = true; });
    ASSERT_TRUE(qortest::waitUntil([&] { return marker; }, 20000));
    EXPECT_EQ(retryOffers, 3);
    EXPECT_FALSE(toastShown("saveingBlackBoardWringAlll"));
}
