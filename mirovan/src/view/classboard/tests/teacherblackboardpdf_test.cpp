// The teacher's save-all of the blackboard writing makes an A4 document: one page a cached
// picture, the picture scaled to fit the page, not a page the size of the picture.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "modules/mupdf/MuPdfRender.h"
#include "utils/uisettings/UISettings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherBlackboardPdfTest : public TeacherBoardFixture
{
protected:
    QTemporaryDir folder;

    // The folder dialog accepts the test's folder; a retry is declined.
    void answerFolder()
    {
        answerer->confirm = false;
        answerer->custom = [this](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return false;
            files->setDirectory(folder.path());
            QMetaObject::invokeMethod(files, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
            return true;
        };
    }
    void openRedPicture()
    {
        ASSERT_TRUE(qortest::waitUntil([&] { return frontName() == "0.blank"; }, 20000));
        // A small red picture: on a page of its own size it would fill the page.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath("board.png");
        ASSERT_TRUE(image.save(path));
        board()->openDoc(path);
        ASSERT_TRUE(qortest::waitUntil([&] { return frontName() == path; }, 20000));
        ASSERT_NE(board()->getWhiteBoardPanel(), nullptr);
        board()->getWhiteBoardPanel()->show();
    }

    QString frontName() const
    {
        DocContainer *front = board()->docManager() ? board()->docManager()->currentContainer() : nullptr;
        return front && front->item() ? front->item()->docName() : QString();
    }
};

} // namespace

TEST_F(TeacherBlackboardPdfTest, SaveAllWritesTheCachedPageOntoAnA4Page)
{
    joinRunningClass({});
    openRedPicture();
    answerFolder();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = folder.filePath(pdfs.first());

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page";
    // A4 in points: 595 x 842.
    const int at = bytes.indexOf("MediaBox [");
    ASSERT_GE(at, 0);
    const QList<QByteArray> box = bytes.mid(at + 10, bytes.indexOf(']', at) - at - 10).simplified().split(' ');
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box.at(2).toDouble(), 595, 1);
    EXPECT_NEAR(box.at(3).toDouble(), 842, 1);

    // The page shows the cached page with the picture on it, fitted to the page's width from
    // its top-left corner; below it the page stays white.
    const QString png = folder.filePath("page.png");
    pdfRenderToJPG(pdf.toLocal8Bit().constData(), png.toLocal8Bit().constData(), 1, 100, 0);
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    qortest::saveArtefact(page, "teacherblackboardpdf-a4.png");
    int red = 0;
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    EXPECT_GT(red, 20) << "the picture is on the page";
    const QColor bottom = page.pixelColor(page.width() / 2, page.height() - 5);
    EXPECT_GT(bottom.green(), 200);
    EXPECT_GT(bottom.red(), 200);
}

TEST_F(TeacherBlackboardPdfTest, ACachePdfThatCannotBeWrittenOffersARetryAndSavesNothing)
{
    joinRunningClass({});
    openRedPicture();
    const DocItem *item = board()->docManager()->currentContainer()->item();
    // A folder where the document's cache PDF goes: the file cannot be opened for writing.
    const QString cacheFolder = board()->blackboardDocFolder(item->docId(), false);
    ASSERT_FALSE(cacheFolder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(board()->blackboardPdfFileName(cacheFolder, item, false)));
    answerFolder();
    answerer->texts.clear();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(answerer->texts,
              QStringList{UISettings::instance()->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText"))});
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}
