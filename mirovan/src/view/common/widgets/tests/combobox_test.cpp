#include "view/common/widgets/ComboxListView.h"
#include "view/common/widgets/CustomCombobox.h"
#include "view/common/widgets/CustomListWidgetItem.h"
#include "view/common/widgets/CustomQComboBox.h"

#include <QFrame>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CustomQComboBox, ListOpensAboveTheBox)
{
    QWidget window;
    window.setGeometry(100, 300, 400, 400);
    auto *box = new CustomQComboBox(&window);
    box->setGeometry(20, 200, 120, 30);
    for (int percent : {10, 50, 100, 200, 500})
        box->addItem(QStringLiteral("%1%").arg(percent));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Where Qt itself puts the list.
    box->QComboBox::showPopup();
    QFrame *popup = box->findChild<QFrame *>();
    ASSERT_NE(popup, nullptr);
    const QPoint below = popup->pos();
    box->hidePopup();

    box->showPopup();
    EXPECT_EQ(popup->x(), below.x());
    EXPECT_EQ(popup->y(), below.y() - box->height() - popup->height());
    box->hidePopup();
    EXPECT_TRUE(box->styleSheet().startsWith("QComboBox {\tborder: 1px solid #32435E;"));
}

class CustomComboboxTest : public ::testing::Test
{
protected:
    CustomCombobox box;

    ComboxListView *row(int index) const
    {
        return qobject_cast<ComboxListView *>(box.listView()->itemWidget(box.listView()->item(index)));
    }
    static void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(widget, button, Qt::NoModifier, QPoint(2, 2));
        QTest::mouseRelease(widget, button, Qt::NoModifier, QPoint(2, 2));
    }
};

TEST_F(CustomComboboxTest, EntriesPairIdentifiersWithTexts)
{
    const QHash<QString, QString> items{{"cam-1", "Front camera"}, {"cam-2", "Back camera"}};
    box.setItems(items);
    ASSERT_EQ(box.count(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(row(i), nullptr);
        EXPECT_EQ(row(i)->index(), i);
        EXPECT_EQ(box.itemId(i), row(i)->itemId());
        EXPECT_EQ(box.itemText(i), items.value(box.itemId(i)));
    }
    EXPECT_TRUE(box.itemId(2).isEmpty());
    EXPECT_TRUE(box.itemId(-1).isEmpty());
    EXPECT_EQ(box.currentItemId(), box.itemId(box.currentIndex()));
}

TEST_F(CustomComboboxTest, SelectByIdAnswersFalseOnAMatch)
{
    EXPECT_FALSE(box.selectById("anything")); // no entries: nothing changes
    EXPECT_EQ(box.currentIndex(), -1);

    box.setItems({{"a", "A"}, {"b", "B"}});
    const QString second = box.itemId(1);
    EXPECT_FALSE(box.selectById(second));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_TRUE(box.selectById("nobody"));
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST_F(CustomComboboxTest, RowClickSelectsAnotherEntryAndReportsIt)
{
    box.setItems({{"a", "A"}, {"b", "B"}});
    box.setCurrentIndex(0);
    QSignalSpy changed(&box, &CustomCombobox::selectChanged);

    click(row(0)); // the current entry: only closes the list
    EXPECT_EQ(changed.count(), 0);
    click(row(1), Qt::RightButton);
    EXPECT_EQ(changed.count(), 0);
    click(row(1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.currentIndex(), 1);

    // A click whose identifier no longer matches the row selects nothing.
    box.selectItem(0, "not-the-id");
    EXPECT_EQ(box.currentIndex(), 1);
}

TEST_F(CustomComboboxTest, SecondSetAppendsWithIndexesFromZero)
{
    box.setItems({{"a", "A"}});
    box.setItems({{"x", "X"}, {"y", "Y"}});
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(row(0)->index(), 0);
    EXPECT_EQ(row(1)->index(), 0);
    EXPECT_EQ(row(2)->index(), 1);

    QPointer<ComboxListView> kept = row(1);
    box.clearItems();
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(box.itemId(0).isEmpty());
    box.setItems({{"n", "N"}});
    EXPECT_EQ(box.count(), 1);
}

TEST(CustomListWidgetItem, PaintsItsPictureOverTheWholeRow)
{
    CustomListWidgetItem item;
    item.resize(120, 30);
    const QImage picture = item.grab().toImage();
    const QImage expected = QImage(":/bkg/images/login-bg.png").scaled(120, 30).convertToFormat(picture.format());
    ASSERT_FALSE(expected.isNull());
    // Both are scaled without smoothing; allow for a neighbouring source pixel.
    const QColor shown = picture.pixelColor(60, 15);
    const QColor wanted = expected.pixelColor(60, 15);
    EXPECT_NEAR(shown.red(), wanted.red(), 6);
    EXPECT_NEAR(shown.green(), wanted.green(), 6);
    EXPECT_NEAR(shown.blue(), wanted.blue(), 6);
}

} // namespace
