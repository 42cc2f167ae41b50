// The teacher's whiteboard drawing mode: on at set-up when the whiteboard may lie over the
// documents, then, once the class is entered, the mode the class opens on ("document": the mouse
// passes through to the documents; "virovovu": the whiteboard draws at once when it is on).
#include "TeacherBoardFixture.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "tests/LogCapture.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <gtest/gtest.h>

#include <string>

using namespace teacherboardtest;

namespace {

class TeacherWhiteboardModeTest : public TeacherBoardFixture
{
protected:
    WhiteBoardPanel *panel() const
    {
        return classBoard() ? qobject_cast<WhiteBoardPanel *>(classBoard()->getWhiteBoardPanel()) : nullptr;
    }

    // The profile of the client about to start: the whiteboard switch and the opening mode.
    void writeProfile(bool whiteboard, const char *defaultMode)
    {
        QString ui;
        if (defaultMode)
            ui = QStringLiteral(R"(, "ui": {"virovovu": {"defaultMode": "%1"}})").arg(QLatin1String(defaultMode));
        writeAppFile(QStringLiteral("profile.ini"),
                     QStringLiteral(R"({"default": {"control": {"virovovu": "%1"}%2}})")
                         .arg(whiteboard ? QStringLiteral("enabled") : QStringLiteral("disabled"), ui)
                         .toUtf8());
    }

    // The modes the whiteboard panel was given, in order.
    static QStringList modesGiven(const LogCapture &log)
    {
        QStringList modes;
        for (const QString &line : log.messages())
            if (line.startsWith(QLatin1String("WhiteBoardPanel::setVirovovuMode:")))
                modes.append(line.section(QLatin1Char(':'), -1).trimmed());
        return modes;
    }

    // The class was entered (the board has its document manager) on that mode.
    void expectDrawing(bool drawing) const
    {
        ASSERT_NE(panel(), nullptr);
        ASSERT_NE(board()->docManager(), nullptr);
        EXPECT_EQ(panel()->isVirovovuModeOn(), drawing);
        EXPECT_EQ(panel()->testAttribute(Qt::WA_TransparentForMouseEvents), !drawing);
        ASSERT_NE(context()->getClassController(), nullptr);
        EXPECT_TRUE(context()->getClassController()->hasDocumentArea());
    }
};

// The profile is read once per process: each test here writes the one it needs and runs in a
// process of its own.

TEST_F(TeacherWhiteboardModeTest, SetUpDrawsAndTheClassOpensOnTheDocuments)
{
    if (runInOwnProcess())
        return;
    writeProfile(true, "document");
    for (const int status : {2, 1}) {
        SCOPED_TRACE(status);
        LogCapture log;
        ASSERT_NO_FATAL_FAILURE(joinClassOfStatus(status, {}));
        // Set-up first, then the class's entering.
        EXPECT_EQ(modesGiven(log), QStringList({"true", "false"}));
        expectDrawing(false);
        stopClient();
        fresh();
    }
}

TEST_F(TeacherWhiteboardModeTest, WithoutTheWhiteboardTheMousePassesToTheDocumentsThroughout)
{
    if (runInOwnProcess())
        return;
    writeProfile(false, "virovovu");
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({}));
    // Opening on the whiteboard needs the whiteboard on.
    EXPECT_EQ(modesGiven(log), QStringList({"false"}));
    expectDrawing(false);
}

TEST_F(TeacherWhiteboardModeTest, AClassOpeningOnTheWhiteboardDrawsAtOnce)
{
    if (runInOwnProcess())
        return;
    writeProfile(true, "virovovu");
    for (const int status : {2, 1}) {
        SCOPED_TRACE(status);
        ASSERT_NO_FATAL_FAILURE(joinClassOfStatus(status, {}));
        expectDrawing(true);
        stopClient();
        fresh();
    }
}

TEST_F(TeacherWhiteboardModeTest, TheDocumentsAreTheDefault)
{
    if (runInOwnProcess())
        return;
    writeProfile(true, nullptr);
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({}));
    expectDrawing(false);
}

TEST_F(TeacherWhiteboardModeTest, OnlyALargeClassesStudentHasNoDocumentArea)
{
    struct Case
    {
        const char *userType;
        const char *category;
        bool documents;
    };
    for (const Case &c : {Case{"student", "largeClass", false}, Case{"student", "1vsN", true},
                          Case{"student", "smallClass", true}, Case{"teacher", "largeClass", true}}) {
        SCOPED_TRACE(std::string(c.userType) + " in " + c.category);
        ASSERT_NO_FATAL_FAILURE(joinClassAs(QString::fromLatin1(c.userType), 2, c.category));
        ASSERT_NE(context()->getClassController(), nullptr);
        EXPECT_EQ(context()->getClassController()->hasDocumentArea(), c.documents);
        stopClient();
        fresh();
    }
}

} // namespace
