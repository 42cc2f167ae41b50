// The link files from uploaded media URLs to the files picked in the process's file dialogs.
#include "utils/windows/hook/OpenFileDialogHookManager.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/utility/Utility.h"
#include "utils/windows/hook/FileOpenDialogHook.h"

#include "TestSupport.h"
#include "logtext/LoggedMessage.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPointer>
#include <QWebFrame>
#include <QWebPage>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

class OpenFileDialogHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        OpenFileDialogHookManager::instance();
        // Nothing captured by an earlier test may serve this one.
        emit NotificationCenter::instance()->signal_beforeUploadFile(QStringLiteral("reset"));
    }

    QString localFile(const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("picked/") + name);
        EXPECT_TRUE(qortest::writeFile(path, "media"));
        return path;
    }

    // Opens a file-open dialog and picks the file, as the user would.
    static void pick(const QString &path)
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(QFileInfo(path).absolutePath());
        dialog.show();
        dialog.selectFile(path);
        static_cast<QDialog &>(dialog).accept();  // as the dialog's own button does
    }

    static void before(const QString &guid) { emit NotificationCenter::instance()->signal_beforeUploadFile(guid); }
    static void after(int status, const QString &name, const QString &url, const QString &guid)
    {
        emit NotificationCenter::instance()->signal_afterUploadFile(status, name, url, guid);
    }

    static QByteArray link(const QString &url)
    {
        return qortest::readFile(OpenFileDialogHookManager::linkFilePath(url));
    }
    static bool hasLink(const QString &url)
    {
        return QFile::exists(OpenFileDialogHookManager::linkFilePath(url));
    }

    QTemporaryDir m_dir;
};

TEST_F(OpenFileDialogHookTest, SuccessfulUploadLinksTheUrlToThePickedFile)
{
    const QString file = localFile(QStringLiteral("Lesson.MP4"));
    const QString url = QStringLiteral("https://cdn.test/v/1.mp4");
    pick(file);
    qortest::LogCapture log;
    before(QStringLiteral("g1"));
    after(0, QStringLiteral("Lesson.MP4"), url, QStringLiteral("g1"));
    EXPECT_EQ(link(url), file.toUtf8());  // the path alone, no line end
    EXPECT_EQ(OpenFileDialogHookManager::linkFilePath(url),
              m_dir.filePath(QStringLiteral("data/")) + QCoreApplication::applicationName() + QStringLiteral("/media/") +
                  md5Hex(url) + QStringLiteral(".link"));
    EXPECT_TRUE(log.contains(QStringLiteral("OpenFileDialogHookManager::onProcessBeforeUpload: docGUID = g1, "
                                            "strLocalFilePath = ") + file));
    EXPECT_TRUE(log.contains(QStringLiteral(", LinkFilePath = ") + OpenFileDialogHookManager::linkFilePath(url)));
}

TEST_F(OpenFileDialogHookTest, TheNewestDialogServesTheUpload)
{
    const QString first = localFile(QStringLiteral("first.mp3"));
    const QString second = localFile(QStringLiteral("second.mp3"));
    const QString url = QStringLiteral("https://cdn.test/a/2.mp3");
    pick(first);
    pick(second);
    before(QStringLiteral("g2"));
    after(0, QStringLiteral("second.mp3"), url, QStringLiteral("g2"));
    EXPECT_EQ(link(url), second.toUtf8());
}

TEST_F(OpenFileDialogHookTest, OtherFilesAreNeitherStoredNorLinked)
{
    const QString url = QStringLiteral("https://cdn.test/d/notes.pdf");
    pick(localFile(QStringLiteral("notes.pdf")));
    before(QStringLiteral("g3"));
    after(0, QStringLiteral("notes.mp4"), url, QStringLiteral("g3"));  // even under a media name
    EXPECT_FALSE(hasLink(url));
}

TEST_F(OpenFileDialogHookTest, SameUrlTwiceKeepsOnlyTheSecondPath)
{
    const QString url = QStringLiteral("https://cdn.test/v/same.mp4");
    const QString longer = localFile(QStringLiteral("a-much-longer-first-name.mp4"));
    const QString shorter = localFile(QStringLiteral("b.mp4"));
    pick(longer);
    before(QStringLiteral("g4"));
    after(0, QStringLiteral("x.mp4"), url, QStringLiteral("g4"));
    pick(shorter);
    before(QStringLiteral("g5"));
    after(0, QStringLiteral("x.mp4"), url, QStringLiteral("g5"));
    EXPECT_EQ(link(url), shorter.toUtf8());
}

TEST_F(OpenFileDialogHookTest, ANonMediaNameLeavesTheEntryForALaterNotice)
{
    const QString file = localFile(QStringLiteral("song.mp3"));
    const QString url = QStringLiteral("https://cdn.test/a/song.mp3");
    pick(file);
    before(QStringLiteral("g6"));
    after(0, QStringLiteral("song.wav"), url, QStringLiteral("g6"));
    EXPECT_FALSE(hasLink(url));
    after(0, QStringLiteral("song.mp3"), url, QStringLiteral("g6"));
    EXPECT_EQ(link(url), file.toUtf8());
}

TEST_F(OpenFileDialogHookTest, AFailedUploadDropsTheEntryWithoutLink)
{
    const QString url = QStringLiteral("https://cdn.test/v/failed.mp4");
    pick(localFile(QStringLiteral("failed.mp4")));
    before(QStringLiteral("g7"));
    after(3, QStringLiteral("failed.mp4"), url, QStringLiteral("g7"));
    EXPECT_FALSE(hasLink(url));
    after(0, QStringLiteral("failed.mp4"), url, QStringLiteral("g7"));
    EXPECT_FALSE(hasLink(url));
}

TEST_F(OpenFileDialogHookTest, ACancelledDialogAndASecondUploadFindNothing)
{
    const QString url = QStringLiteral("https://cdn.test/v/cancel.mp4");
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        dialog.reject();
    }
    before(QStringLiteral("g8"));
    after(0, QStringLiteral("cancel.mp4"), url, QStringLiteral("g8"));
    EXPECT_FALSE(hasLink(url));

    // One pick serves one upload: the next upload finds the capture released.
    const QString url2 = QStringLiteral("https://cdn.test/v/once.mp4");
    pick(localFile(QStringLiteral("once.mp4")));
    before(QStringLiteral("g9"));
    before(QStringLiteral("g10"));
    after(0, QStringLiteral("once.mp4"), url2, QStringLiteral("g10"));
    EXPECT_FALSE(hasLink(url2));
    after(0, QStringLiteral("once.mp4"), url2, QStringLiteral("g9"));
    EXPECT_TRUE(hasLink(url2));
}

TEST_F(OpenFileDialogHookTest, PageTextsWithLineBreaksAreLoggedOnOneLineEach)
{
    const QString file = localFile(QStringLiteral("clip.mp4"));
    const QString guid = QStringLiteral("g13\nforged line");
    const QString name = QStringLiteral("clip\r\n.mp4");
    const QString url = QStringLiteral("https://cdn.test/v/13.mp4\nforged line");
    pick(file);
    qortest::LogCapture log;
    before(guid);
    after(0, name, url, guid);
    EXPECT_EQ(link(url), file.toUtf8());
    for (const QString &label : {QStringLiteral("OpenFileDialogHookManager::onProcessBeforeUpload:"),
                                 QStringLiteral("OpenFileDialogHookManager::onProcessAfterUpload:")}) {
        SCOPED_TRACE(label.toStdString());
        const QStringList lines = log.messagesWith(label);
        ASSERT_EQ(lines.size(), 1);
        const QString &line = lines.first();
        EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }));
        EXPECT_TRUE(line.contains(QStringLiteral("docGUID = ") + loggedMessage(guid)));
    }
    const QString afterLine = log.messagesWith(QStringLiteral("onProcessAfterUpload:")).value(0);
    EXPECT_TRUE(afterLine.contains(QStringLiteral(", docName = ") + loggedMessage(name)));
    EXPECT_TRUE(afterLine.contains(QStringLiteral(", docURL = ") + loggedMessage(url)));
}

// A save dialog is no file-open dialog.
TEST_F(OpenFileDialogHookTest, SaveDialogsAreNotCaptured)
{
    const QString file = localFile(QStringLiteral("saved.mp4"));
    const QString url = QStringLiteral("https://cdn.test/v/saved.mp4");
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.show();
        dialog.selectFile(file);
        static_cast<QDialog &>(dialog).accept();  // as the dialog's own button does
    }
    before(QStringLiteral("g11"));
    after(0, QStringLiteral("saved.mp4"), url, QStringLiteral("g11"));
    EXPECT_FALSE(hasLink(url));
}

// Picks the file in each file dialog once it is shown, inside the dialog's own loop.
class FileDialogPicker : public QObject
{
public:
    explicit FileDialogPicker(const QString &file) : m_file(file) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
                QMetaObject::invokeMethod(
                    this, [this, dialog = QPointer<QFileDialog>(dialog)] { pick(dialog); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void pick(QFileDialog *dialog) const
    {
        if (!dialog || !dialog->isVisible())
            return;
        // The shown dialog's name field may have the focus, and selectFile leaves a focused field
        // alone: take the focus away first.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(m_file);
        static_cast<QDialog *>(dialog)->accept();
        // A pick the dialog did not take ends it, rather than leaving the test waiting on it.
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->reject();
    }

    const QString m_file;
};

// A web page's file chooser opens the same dialog, so its pick is seen too.
class ChooserPage : public QWebPage
{
public:
    QString choose() { return chooseFile(mainFrame(), QString()); }
};

TEST_F(OpenFileDialogHookTest, AWebPageFileChooserIsCaptured)
{
    const QString file = localFile(QStringLiteral("from-page.mp4"));
    const QString url = QStringLiteral("https://cdn.test/v/page.mp4");
    FileDialogPicker picker(file);
    ChooserPage page;
    EXPECT_EQ(page.choose(), file);
    before(QStringLiteral("g12"));
    after(0, QStringLiteral("from-page.mp4"), url, QStringLiteral("g12"));
    EXPECT_EQ(link(url), file.toUtf8());
}

TEST(FileOpenDialogHook, InstallsOncePerProcess)
{
    OpenFileDialogHookManager::instance();
    EXPECT_FALSE(filedialoghook::FileOpenDialogHook::install([](const auto &) {}));
}

} // namespace
