// The courseware's page bar and refresh button when the content area turns back to the documents
// while the main window is minimised: a large class keeps them away until the window comes back,
// other classes show them as usual.
#include "TeacherBoardFixture.h"

#include "TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

struct MinimisedCase
{
    const char *name;
    const char *category;
    bool minimised;
    bool heldBack;
};

void PrintTo(const MinimisedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TeacherMinimisedBarsTest : public TeacherBoardFixture, public ::testing::WithParamInterface<MinimisedCase>
{
protected:
    QTemporaryDir folder;

    // A deck the converter stand-in "converts" by copying a one-page PDF drawn here.
    QString deckWithConverter()
    {
        const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.fillRect(QRect(0, 0, 400, 300), Qt::red);
        }
        const QString program = folder.filePath(QStringLiteral("convert.sh"));
        QFile script(program);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        // Arguments as the converter passes them: ... --outdir <folder> <source>.
        script.write(QStringLiteral("#!/bin/sh\nbase=$(basename \"$8\")\ncp '%1' \"$7/${base%.*}.pdf\"\n")
                         .arg(pdf)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        context()->setConfigValue("libreOfficeProgram", program);
        const QString deck = folder.filePath(QStringLiteral("deck.pptx"));
        QFile file(deck);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("deck");
        return deck;
    }

    void flip(bool toSlides) const
    {
        struct Access : TeacherClassBoard
        {
            using TeacherClassBoard::flipContentToSlide;
            using TeacherClassBoard::flipContentToVideo;
        };
        (board()->*(toSlides ? &Access::flipContentToSlide : &Access::flipContentToVideo))();
    }
};

} // namespace

TEST_P(TeacherMinimisedBarsTest, BackOnTheDocuments)
{
    joinRunningClass({"s1"}, GetParam().category);
    ASSERT_TRUE(waitForFrontDocument(QStringLiteral("0.blank")));
    const QString deck = deckWithConverter();
    ASSERT_FALSE(deck.isEmpty());
    board()->openDoc(deck);
    ASSERT_TRUE(waitForFrontDocument(deck));
    QWidget *bars = board()->slideControlBarContainer();
    QWidget *refresh = board()->slideRefreshFrame();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(refresh, nullptr);
    ASSERT_FALSE(bars->isHidden()) << "a deck in front has its page bar";

    flip(false);
    ASSERT_TRUE(bars->isHidden());
    ASSERT_TRUE(refresh->isHidden());
    if (GetParam().minimised) {
        window()->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window()->isMinimized(); }, 20000));
    }
    qortest::LogCapture log;
    flip(true);
    // The window system keeps a minimised window's children hidden anyway: the board says
    // whether it held the bars back.
    EXPECT_EQ(log.contains(QStringLiteral("page bars wait for the restore")), GetParam().heldBack);
    if (!GetParam().minimised) {
        EXPECT_FALSE(bars->isHidden());
        EXPECT_FALSE(refresh->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, TeacherMinimisedBarsTest,
                         ::testing::Values(MinimisedCase{"MinimisedLargeClass", "largeClass", true, true},
                                           MinimisedCase{"LargeClass", "largeClass", false, false},
                                           MinimisedCase{"MinimisedOneToMany", "1vsN", true, false},
                                           MinimisedCase{"OneToMany", "1vsN", false, false}),
                         [](const ::testing::TestParamInfo<MinimisedCase> &info) {
                             return std::string(info.param.name);
                         });
