#include "view/dialog/ConfirmDialog.h"

#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenLayout.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

void onNextModalDialog(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(5);
}

class ConfirmDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
    }
    void TearDown() override { ScreenLayout::setOverride(std::nullopt); }

    static std::unique_ptr<ConfirmDialog> make(int kind, const QStringList &texts = {},
                                               const QStringList &names = {}, bool centre = true)
    {
        return std::unique_ptr<ConfirmDialog>(ConfirmDialog::create(nullptr, kind, centre, texts, names));
    }
};

TEST_F(ConfirmDialogTest, ButtonsAndSizeFollowTheKindAndTheFurtherButtons)
{
    struct Case {
        const char *name;
        int kind;
        QStringList texts;
        QStringList names;
        QSize dialog;
        int okWidth;
        int cancelWidth; // 0: no cancel button
        QStringList further;
    };
    const Case cases[] = {
        {"tip", 1, {}, {}, {360, 214}, 120, 0, {}},
        {"inquiry", 2, {}, {}, {360, 214}, 120, 120, {}},
        {"inquiry with a further button", 2, {"End class"}, {"endclass"}, {400, 214}, 150, 90, {"endclass"}},
        {"tip with a further button", 1, {"More"}, {"more"}, {400, 214}, 120, 0, {"more"}},
        {"more texts than names", 2, {"A", "B"}, {"a"}, {400, 214}, 150, 90, {"a"}},
        {"names without texts", 2, {}, {"a"}, {360, 214}, 120, 120, {}},
    };
    for (const Case &c : cases) {
        auto dialog = make(c.kind, c.texts, c.names);
        EXPECT_EQ(dialog->size(), c.dialog) << c.name;
        QPushButton *ok = dialog->findChild<QPushButton *>("okButton");
        ASSERT_NE(ok, nullptr) << c.name;
        EXPECT_EQ(ok->size(), QSize(c.okWidth, 32)) << c.name;
        EXPECT_EQ(ok->text(), "Ok") << c.name;
        QPushButton *cancel = dialog->findChild<QPushButton *>("cancelButton");
        if (c.cancelWidth == 0) {
            EXPECT_EQ(cancel, nullptr) << c.name;
        } else {
            ASSERT_NE(cancel, nullptr) << c.name;
            EXPECT_EQ(cancel->size(), QSize(c.cancelWidth, 32)) << c.name;
            EXPECT_EQ(cancel->text(), "Cancel") << c.name;
        }
        QStringList further;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button != ok && button != cancel) {
                further << button->objectName();
                EXPECT_EQ(button->size(), QSize(90, 32)) << c.name;
            }
        }
        EXPECT_EQ(further, c.further) << c.name;
    }
}

TEST_F(ConfirmDialogTest, TextAndContentAreShown)
{
    auto dialog = make(2);
    dialog->setText("Leave the class?");
    QLabel *content = dialog->findChild<QLabel *>("hinttext");
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isHidden());
    dialog->setContent("The class goes on without you.");
    EXPECT_EQ(dialog->findChild<QLabel *>("text")->text(), "Leave the class?");
    EXPECT_EQ(content->text(), "The class goes on without you.");
    EXPECT_FALSE(content->isHidden());
}

TEST_F(ConfirmDialogTest, ExecWithoutMainWindowReturnsAtOnce)
{
    ASSERT_EQ(MainWindow::instance(), nullptr);
    auto dialog = make(2);
    int calls = 0;
    dialog->setResultCallback([](ConfirmDialog *, int, void *data) { ++*static_cast<int *>(data); }, &calls);
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isOkClicked());
    EXPECT_EQ(calls, 0);
}

TEST_F(ConfirmDialogTest, ExecRegistersWithTheMainWindowAndReportsTheAnswer)
{
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    auto dialog = make(2);
    EXPECT_FALSE(dialog->isOkClicked());

    struct Seen {
        ConfirmDialog *dialog = nullptr;
        int result = -1;
    } seen;
    dialog->setResultCallback(
        [](ConfirmDialog *d, int result, void *data) {
            auto *s = static_cast<Seen *>(data);
            s->dialog = d;
            s->result = result;
        },
        &seen);

    bool registeredWhileOpen = false;
    int nestedResult = -1;
    onNextModalDialog([&](QWidget *open) {
        registeredWhileOpen = !mainWindow->hasNoModalDialog();
        // The main window holds one modal dialog at a time.
        auto second = make(1);
        nestedResult = second->exec();
        open->findChild<QPushButton *>("okButton")->click();
    });
    const int result = dialog->exec();
    EXPECT_TRUE(registeredWhileOpen);
    EXPECT_EQ(nestedResult, 0);
    EXPECT_TRUE(mainWindow->hasNoModalDialog());
    EXPECT_TRUE(dialog->isOkClicked());
    EXPECT_EQ(seen.dialog, dialog.get());
    EXPECT_EQ(seen.result, result);
}

TEST_F(ConfirmDialogTest, CancelAndEscapeAreNotOk)
{
    SchedulePage page;
    page.createAndInitMainUi();
    const std::function<void(QWidget *)> answers[] = {
        [](QWidget *d) { d->findChild<QPushButton *>("cancelButton")->click(); },
        [](QWidget *d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &escape);
        },
        [](QWidget *d) {
            // A further button closes the dialog without OK as well.
            d->findChild<QPushButton *>("endclass")->click();
        },
    };
    for (const auto &answer : answers) {
        auto dialog = make(2, {"End class"}, {"endclass"});
        onNextModalDialog(answer);
        dialog->exec();
        EXPECT_FALSE(dialog->isOkClicked());
    }
}

TEST_F(ConfirmDialogTest, DialogIsCentredOnTheMainWindowOrTheVisibleStartPage)
{
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, 0});
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    mainWindow->setGeometry(100, 100, 800, 600);
    page.setGeometry(2000, 200, 600, 400);

    // 360 x 214 over the main window, hidden or not, while the start page is hidden.
    EXPECT_EQ(make(1)->pos(), QPoint(100 + 220, 100 + 193));

    page.show();
    EXPECT_EQ(make(1)->pos(), QPoint(2000 + 120, 200 + 93));

    // Without centring on the main window: the middle of the reference window's screen.
    EXPECT_EQ(make(1, {}, {}, false)->pos(), QPoint(1920 + 780, 433));
    mainWindow->show();
    EXPECT_EQ(make(1)->pos(), QPoint(100 + 220, 100 + 193));
    EXPECT_EQ(make(1, {}, {}, false)->pos(), QPoint(780, 433));
}

} // namespace
