/*
 * Checks where popups open, when they close, what they signal and how they are painted. The
 * fixture places a control at a known global point; makePopup() builds a popup of a given size,
 * and showPopUp() places it against that control. Deactivation is sent by hand, so the tests do
 * not depend on the window system's focus. A popup that closes itself is deleted only when the
 * deferred events are flushed, and a QPointer shows that it is gone; the other tests delete theirs
 * directly.
 */
#include "view/common/basepopupview/BasePopupView.h"
#include "view/common/basepopupview/InsertImagePopupMenu.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class BasePopupViewTest : public ::testing::Test
{
protected:
    QWidget host;
    QWidget *control = nullptr; // child of the host

    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        // The menu test compares the button texts with the English strings.
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->setLanguage("en");
        host.setGeometry(400, 300, 600, 400);
        control = new QWidget(&host);
        control->setGeometry(100, 50, 40, 30); // global (500, 350)
        host.show();
    }

    // The sizes go in before initPopupStyle(), which fixes them. The popup has no parent, so the
    // caller deletes it or lets it close.
    static BasePopupView *makePopup(int width, int height)
    {
        auto *popup = new BasePopupView;
        popup->setPopupWidth(width);
        popup->setPopupHeight(height);
        popup->initPopupStyle();
        return popup;
    }
};

TEST_F(BasePopupViewTest, InitPopupStyleBuildsAFixedTranslucentWindow)
{
    QPointer<BasePopupView> popup = makePopup(170, 40);
    EXPECT_EQ(popup->objectName(), "basepopupview");
    EXPECT_EQ(popup->size(), QSize(170, 40));
    EXPECT_TRUE(popup->isTopLevelWindow());
    EXPECT_TRUE(popup->testAttribute(Qt::WA_DeleteOnClose));
    QFrame *center = popup->findChild<QFrame *>("popupviewcenterframe");
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->findChild<QLabel *>()->text(), "this is a demo layout,you can implementation your layout");
    delete popup;
}

TEST_F(BasePopupViewTest, ThePopupOpensOnTheAskedSideOfTheControl)
{
    struct Case {
        const char *name;
        int type;
        QSize size;
        QPoint offset;
        QPoint expected;
    };
    // Control at (500, 350), 40 x 30.
    const Case cases[] = {
        {"left", 1, {100, 60}, {0, 0}, {400, 350 - 15}},
        {"right", 2, {126, 106}, {-4, 28}, {540 - 4, 350 - 38 + 28}},
        {"above", 3, {100, 60}, {0, -5}, {500 - 30, 290 - 5}},
        {"below", 0, {100, 60}, {0, 0}, {470, 380}},
        {"other values open below", 7, {100, 60}, {0, 0}, {470, 380}},
        // An odd difference puts the extra pixel on the right or bottom of the popup.
        {"odd width above", 3, {101, 60}, {0, 0}, {500 - 30, 290}},
        {"odd height left", 1, {100, 61}, {0, 0}, {400, 350 - 15}},
        // A popup smaller than the control: the negative halves round down, not towards zero.
        {"smaller, odd height left", 1, {20, 15}, {0, 0}, {480, 350 + 8}},
        {"smaller, odd width below", 0, {25, 60}, {0, 0}, {500 + 8, 380}},
    };
    // For "right", x is 500 + 40 - 4 = 536 and y is 350 - 76 / 2 + 28 = 340. For "smaller, odd
    // height left", 15 - 30 = -15 halves to -8, so y is 350 + 8.
    for (const Case &c : cases) {
        QPointer<BasePopupView> popup = makePopup(c.size.width(), c.size.height());
        popup->showPopUp(control, c.type, c.offset.x(), c.offset.y());
        EXPECT_TRUE(popup->isVisible()) << c.name;
        EXPECT_EQ(popup->pos(), c.expected) << c.name;
        delete popup;
    }
}

TEST_F(BasePopupViewTest, APopupAboveAControlAtTheTopOfTheScreenIsNotMovedBack)
{
    control->move(0, 0);
    host.setGeometry(0, 0, 600, 400);
    QPointer<BasePopupView> popup = makePopup(100, 60);
    popup->showPopUp(control, 3, 0, 0);
    // The popup is 60 wider than the control, so it starts 30 to its left, and its full height of
    // 60 lies above the screen's top.
    EXPECT_EQ(popup->pos(), QPoint(-30, -60));
    delete popup;
}

TEST_F(BasePopupViewTest, WithoutAControlNothingIsShown)
{
    QPointer<BasePopupView> popup = makePopup(100, 60);
    // The capture has to exist before the call whose message it checks.
    qortest::LogCapture log;
    popup->showPopUp(nullptr, 2, 0, 0);
    EXPECT_TRUE(log.contains("BasePopupView::showPopUp:controlWidget is null"));
    EXPECT_FALSE(popup->isVisible());
    delete popup;
}

TEST_F(BasePopupViewTest, LosingActivationClosesThePopupOnceUnlessTheScreenIsShared)
{
    QPointer<BasePopupView> popup = makePopup(100, 60);
    QSignalSpy closed(popup.data(), &BasePopupView::signal_popClose);
    popup->showPopUp(control, 2, 0, 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup, &deactivate);
    // close() hides the popup and so sends a second closing event, yet the signal is counted once.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(popup->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());

    MainWindow mainWindow;
    // event() asks MainWindow::instance() about sharing, so a main window has to exist and share
    // before the popup loses activation.
    mainWindow.shareScreen();
    popup = makePopup(100, 60);
    QSignalSpy stays(popup.data(), &BasePopupView::signal_popClose);
    popup->showPopUp(control, 2, 0, 0);
    QApplication::sendEvent(popup, &deactivate);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(stays.count(), 0);
    mainWindow.unshareScreen();
    // Once sharing has ended, a plain hide() is enough to close the popup: it sends the Hide event
    // that event() handles like a deactivation.
    popup->hide();
    EXPECT_EQ(stays.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(BasePopupViewTest, TheInsertImageMenuOffersItsTwoChoices)
{
    struct Case {
        const char *button;
        bool local;
    };
    // A choice closes its menu for good, so each pass builds a new one.
    for (const Case &c : {Case{"localInsertButton", true}, Case{"scanUploadButton", false}}) {
        QPointer<InsertImagePopupMenu> menu = new InsertImagePopupMenu;
        menu->setPopupWidth(126);
        menu->setPopupHeight(106);
        menu->initPopupStyle();
        // The lambdas write to this list by reference; the menu is deleted at the end of the pass,
        // before the list goes away.
        QStringList heard;
        QObject::connect(menu, &BasePopupView::signal_popClose, [&] { heard << "close"; });
        QObject::connect(menu, &InsertImagePopupMenu::signal_virovovuLocalInsertImage, [&] { heard << "local"; });
        QObject::connect(menu, &InsertImagePopupMenu::signal_virovovuScanInsertImage, [&] { heard << "scan"; });
        menu->showPopUp(control, 2, -4, 28);

        QPushButton *local = menu->findChild<QPushButton *>("localInsertButton");
        QPushButton *scan = menu->findChild<QPushButton *>("scanUploadButton");
        ASSERT_TRUE(local && scan);
        EXPECT_EQ(local->text(), "Insert");
        EXPECT_EQ(scan->text(), "Scan upload");
        EXPECT_EQ(local->size(), QSize(106, 42));
        menu->findChild<QPushButton *>(c.button)->click();
        // The hide closes the popup before the choice is announced.
        EXPECT_EQ(heard, QStringList({"close", c.local ? "local" : "scan"})) << c.button;
        // The buttons can still be read after the close because the menu is not deleted until the
        // flush below.
        EXPECT_FALSE(local->isEnabled());
        EXPECT_FALSE(scan->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(menu.isNull());
    }
}

TEST_F(BasePopupViewTest, TheBackgroundIsTheNinePatchPicture)
{
    QPointer<BasePopupView> popup = makePopup(120, 60);
    // The base's sample label is translucent red and would tint the pixels, so the frame holding
    // it is hidden.
    popup->findChild<QFrame *>("popupviewcenterframe")->hide();
    // grab() renders a widget that was never shown, so no control is needed here; (60, 30) is the
    // middle of 120 x 60.
    const QColor middle = popup->grab().toImage().pixelColor(60, 30);
    // The card's colour, give or take the rounding of its translucency.
    EXPECT_NEAR(middle.red(), 46, 2);
    EXPECT_NEAR(middle.green(), 48, 2);
    EXPECT_NEAR(middle.blue(), 51, 2);
    EXPECT_NEAR(middle.alpha(), 235, 2);
    const QImage picture = popup->grab().toImage();
    // The corner lies outside the card's drawn shape and must stay fully transparent.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    delete popup;
}

} // namespace
