/*
 * Runs the file and folder dialogs with a scripted answerer in place of a user, so DoModal returns
 * at once. An empty answer means cancel; otherwise the paths given come back through the dialog's
 * getters. One test also inspects the request the answerer received.
 */
#include "mfc/FileDialog.h"

#include <gtest/gtest.h>

namespace {

class FileDialogTest : public ::testing::Test
{
protected:
    // The answerer outlives a test unless reset, and one of them holds a reference to a local of
    // its test body.
    void TearDown() override { mfc::setDialogAnswerer(nullptr); }
};

TEST_F(FileDialogTest, AnOpenDialogWithSeveralFilesListsThemInOrder)
{
    mfc::DialogRequest seen;
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &r) {
        seen = r;
        return QStringList{"/tmp/a.png", "/tmp/b.jpg"};
    });
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                       L"Images (*.png;*.jpg)|*.png;*.jpg|All files|*.*||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(seen.multiple);
    // The "|" separated pairs become Qt's ";;" list, with spaces between patterns and "*.*" turned
    // into "*".
    EXPECT_EQ(seen.qtFilter, "Images (*.png *.jpg);;All files (*)");
    QStringList paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.append(dialog.GetNextPathName(pos).toQString());
    EXPECT_EQ(paths, (QStringList{"/tmp/a.png", "/tmp/b.jpg"}));
    EXPECT_EQ(dialog.GetFileExt(), L"png");
}

TEST_F(FileDialogTest, CancelSaveDefaultsAndFolders)
{
    mfc::setDialogAnswerer([](const mfc::DialogRequest &) { return QStringList(); });
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.GetPathName().IsEmpty());

    mfc::setDialogAnswerer([](const mfc::DialogRequest &r) {
        return r.kind == mfc::DialogRequest::SaveFile ? QStringList{"/tmp/shot"} : QStringList{"/tmp/records"};
    });
    CFileDialog save(FALSE, L"png", L"shot.png");
    ASSERT_EQ(save.DoModal(), IDOK);
    // The answer "/tmp/shot" has no extension, so the default "png" is appended.
    EXPECT_EQ(save.GetPathName(), L"/tmp/shot.png");
    CFolderPickerDialog folder(L"/tmp");
    ASSERT_EQ(folder.DoModal(), IDOK);
    EXPECT_EQ(folder.GetPathName(), L"/tmp/records");
}

} // namespace
