/*
 * Draws a small floating menu with two clickable rows and turns a click into one signal on
 * NotificationCenter plus two reports. init() has to run before the first show, because the
 * constructor builds nothing. showPopView() places the menu beside an anchor widget; it goes away
 * again when a row is clicked, the mouse leaves or the window loses activation, and signal_hide
 * tells listeners of each hide.
 */
#include "view/virovovuviews/SaveBlackboradPopView.h"

#include "adapter/imsession/NotificationCenter.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/headview/ClickableQLabel.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 137;
// Two rows of 36 px each fill this height, as the layout adds no spacing or margins.
constexpr int kHeight = 72;

// Only the top corners are rounded here and only the bottom ones below, so a hovered row keeps to
// the 6 px corners of the frame behind it.
const char kTopStyle[] =
    "QLabel {background-color:transparent;border-top-left-radius:6px;border-top-right-radius:6px; font-size:14px; "
    "color:white;}QLabel:hover {background-color: rgba(222,228,255,50);border-top-left-radius:6px;"
    "border-top-right-radius:6px; font-size: 14px;color:white;}";
const char kBottomStyle[] =
    "QLabel {background-color:transparent;border-bottom-left-radius:6px;border-bottom-right-radius:6px; "
    "font-size:14px; color:white;}QLabel:hover {background-color: rgba(222,228,255,50);"
    "border-bottom-left-radius:6px;border-bottom-right-radius:6px; font-size: 14px;color:white;}";

} // namespace

SaveBlackboradPopView::SaveBlackboradPopView(QWidget *parent)
    : FrameBase(parent)
{
}

void SaveBlackboradPopView::init()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
    setHoverTracking(true);
    // hide() keeps the object for the next show, while close() deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(kWidth, kHeight);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("SaveBlackboradPopView"));
    frame->setGeometry(0, 0, kWidth, kHeight);
    // Selecting by object name keeps this background off the labels, which are QFrames too.
    frame->setStyleSheet(QStringLiteral("#SaveBlackboradPopView {background-color: rgba(59,63,82,255);border-radius:6px}"));
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Item
    {
        const char *name;
        const char *key;
        const char *style;
        void (SaveBlackboradPopView::*slot)();
    };
    const Item items[] = {
        {"itemLabelhidechat", "saveingBlackSaveCurrent", kTopStyle, &SaveBlackboradPopView::slot_saveBlackboard},
        {"itemLabel", "saveingBlackSaveAlll", kBottomStyle, &SaveBlackboradPopView::slot_saveAllBlackboard},
    };
    for (const Item &item : items) {
        auto *label = new ClickableQLabel(frame);
        label->setObjectName(QString::fromLatin1(item.name));
        label->setText(UISettings::instance()->getString(QString::fromLatin1(item.key)));
        label->setStyleSheet(QString::fromLatin1(item.style));
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->setFixedSize(kWidth, 36);
        label->setMargin(0);
        layout->addWidget(label);
        connect(label, &ClickableQLabel::clicked, this, item.slot);
    }
    frame->show();
}

void SaveBlackboradPopView::showPopView(bool show, QWidget *anchor)
{
    if (show) {
        showAt(anchor);
        raise();
    } else {
        hide();
    }
}

void SaveBlackboradPopView::showAt(QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint p = anchor->mapToGlobal(QPoint(0, 0));
    // With an anchor 32 px high, (72 - 32) >> 1 = 20, so the menu starts 20 px above the anchor's
    // top.
    move(p.x() - width() - 10, p.y() - ((height() - anchor->height()) >> 1));
    show();
}

bool SaveBlackboradPopView::event(QEvent *event)
{
    // A click in another window deactivates this one, and that hides the menu. The event counts as
    // handled, so the base class doesn't see it.
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
        return true;
    }
    return QFrame::event(event);
}

void SaveBlackboradPopView::hideEvent(QHideEvent *event)
{
    // Sent from the event rather than by the callers of hide(), so each way of hiding the menu is
    // announced.
    emit signal_hide();
    FrameBase::hideEvent(event);
}

void SaveBlackboradPopView::mouseEnter()
{
    show();
}

void SaveBlackboradPopView::mouseLeave()
{
    hide();
}

void SaveBlackboradPopView::slot_saveBlackboard()
{
    // Hidden first, so signal_hide goes out before the request to save.
    hide();
    emit NotificationCenter::instance()->signal_saveBlackBoard();
    reportKeyTipWithParams(QStringLiteral("common"), QStringLiteral("81"), QStringLiteral("Save_single_board"), {},
                           QStringLiteral("Save_single_board"), 0);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Save_Single_Click"), {{QStringLiteral("save_type"), QStringLiteral("save_type_single")}});
}

void SaveBlackboradPopView::slot_saveAllBlackboard()
{
    hide();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    reportKeyTipWithParams(QStringLiteral("common"), QStringLiteral("82"), QStringLiteral("Save_all_board"), {},
                           QStringLiteral("Save_all_board"), 0);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Save_Single_Click"), {{QStringLiteral("save_type"), QStringLiteral("save_type_all")}});
}
