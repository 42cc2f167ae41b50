/*
 * Shows a stream's network figures in a small popup under an anchor and lets the user pick another
 * line. setup() has to come first: it stores the stream's name and builds one row per wanted
 * figure, each value label named after its key. show() then fills the labels with the latest known
 * figures and subscribes to updates, which reach the labels through those names. A picked line is
 * compared with the current one, confirmed where needed and announced through the notification
 * center. Closing deletes the popup, and it closes itself when it loses activation.
 */
#include "view/popup/network/NetworkPopupView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/AssistantClassController.h"
#include "model/User.h"
#include "modules/performance/PerformanceCenter.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kWidth = 148;
const int kRowHeight = 22;
// In this class mode the current line is a runtime value and the lines may come from the line
// manager.
const int kLargeClass = 3;

// The figure items in the order they are filled, with the unit appended to the value.
struct QosItem
{
    const char *key;
    const char *unit;
};
// Each key serves three times: as the field in the figures' JSON, as the key of the row's title
// text and as the object name of its value label.
const QosItem kFigureItems[] = {
    {"upBitrate", "kbs"}, {"downBitrate", "kbs"}, {"upLostRate", "%"},
    {"downLostRate", "%"}, {"upDelay", "ms"},     {"downDelay", "ms"},
};
// Kept apart from the figures because they are numbers turned into words and are also passed on to
// the performance center.
const char *const kQualityItems[] = {"upQuality", "downQuality"};
// The order on screen, which groups up and down figures and differs from the order of filling.
const char *const kRowOrder[] = {"upBitrate",    "upLostRate", "upDelay",   "downBitrate",
                                 "downLostRate", "downDelay",  "upQuality", "downQuality"};
const char kLinesItem[] = "changeStreamService";

QString uiText(const QString &key)
{
    return UISettings::instance()->getString(key);
}

// Grades run from 1 to 4, so 3 gives the "network_poor" text; 0 and anything outside that range
// read as unknown.
QString qualityWord(int quality)
{
    switch (quality) {
    case 1: return uiText(QStringLiteral("network_excellent"));
    case 2: return uiText(QStringLiteral("network_good"));
    case 3: return uiText(QStringLiteral("network_poor"));
    case 4: return uiText(QStringLiteral("network_bad"));
    default: return uiText(QStringLiteral("network_unknown"));
    }
}

// Without a context the mode is 0, which differs from kLargeClass, so the popup then behaves as in
// an ordinary class.
int classMode()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 0;
}

User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

// The media service an assistant asked the teacher to switch to; empty when none is pending.
QString requestedByAssistant()
{
    User *user = currentUser();
    if (!user || !user->isAssistant())
        return QString();
    // The user came from the context, so the context exists here. A missing controller or one of
    // another type makes the cast null and counts as no request.
    auto *controller = qobject_cast<AssistantClassController *>(ClientContext::instance()->getClassController());
    return controller ? controller->getRequestedStreamService() : QString();
}

QLabel *makeLabel(QWidget *parent, int width, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(width, kRowHeight);
    label->setAlignment(alignment);
    label->setStyleSheet(QStringLiteral("color:white"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

NetworkPopupView::NetworkPopupView(QWidget *parent)
    : QDialog(parent)
{
}

// Call it once, before show(): a row is built or left out here, and later updates fill just the
// rows that exist.
void NetworkPopupView::setup(const QString &streamUrl, const QStringList &items)
{
    streamUrl_ = streamUrl;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Every close() therefore ends the popup's life, and code that runs after one must not count
    // on the object for long.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(kWidth, 40);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("networkPopupFrame"));
    frame->setGeometry(0, 0, kWidth, 40);
    frame->setVisible(true);
    frame->setStyleSheet(QStringLiteral("QFrame{background-color:#454961; border-radius:6px}"));
    auto *layout = new QVBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(10);

    // Counts the height units for the size below: one per figure row, plus what the line block
    // reports.
    int rows = 0;
    for (const char *item : kRowOrder) {
        const QString key = QString::fromLatin1(item);
        // A row needs both: the caller asked for it and the stream context can deliver it.
        if (!items.contains(key) || !StreamContext::supportsQosItem(key))
            continue;
        if (rows > 0)
            layout->addSpacing(8);
        auto *row = new QFrame(frame);
        row->setFixedSize(kWidth, kRowHeight);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        rowLayout->addSpacing(15);
        QLabel *title = makeLabel(row, 80, Qt::AlignLeft | Qt::AlignVCenter);
        title->setText(uiText(key));
        QLabel *value = makeLabel(row, 60, Qt::AlignRight | Qt::AlignVCenter);
        // applyQos() finds the label by this name; without it the row would stay empty.
        value->setObjectName(key);
        rowLayout->addWidget(title);
        rowLayout->addWidget(value);
        rowLayout->addSpacing(15);
        layout->addWidget(row);
        ++rows;
    }

    auto *separator = new QLabel(frame);
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    separator->setFixedSize(kWidth, 1);
    separator->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0.06);"));
    layout->addWidget(separator, 0, Qt::AlignCenter);

    if (items.contains(QString::fromLatin1(kLinesItem))) {
        ClientContext *context = ClientContext::instance();
        QStringList lines = context ? context->getStreamSdkOptions() : QStringList();
        QStringList names;
        qDebug().noquote() << QStringLiteral("NetworkPopupView::setup, network popup, lines=") + lines.join(',');
        User *user = currentUser();
        // In a large class everyone but a teacher, including a missing user, chooses among the
        // pull lines, which bring their own names. Otherwise the context's options stay and names
        // is empty, so addLineBlock() makes up the texts.
        if (classMode() == kLargeClass && !(user && user->isTeacher())) {
            if (LargeClassLineManager *manager = LargeClassLineManager::instance()) {
                // lines() is the manager's one accessor of the pull lines it parsed.
                lines = manager->lines().lineUrls();
                names = manager->lines().lineNames();
            }
        }
        // A single line leaves nothing to choose, so no buttons are built.
        if (lines.size() > 1) {
            if (rows > 0)
                layout->addSpacing(8);
            rows += addLineBlock(frame, layout, lines, names);
        }
    }

    layout->addSpacing(10);
    // Each unit is a row of 22 pixels and a gap of 8. Eight figure rows and two lines count 8 + 3
    // = 11 units, which gives 11 * 30 + 12 = 342.
    const int height = rows * 30 + 12;
    setFixedHeight(height);
    frame->setFixedHeight(height);
    frame->setLayout(layout);
}

// The line whose button starts out checked. Outside a large class an assistant's pending request
// wins over the service in use, so the popup shows what was asked for.
QString NetworkPopupView::currentLine()
{
    ClientContext *context = ClientContext::instance();
    if (!context)
        return QString();
    if (context->getClassMode() == kLargeClass)
        return context->getRuntimeValue(QStringLiteral("lastPlayCdnForLargeClass"));
    const QString requested = requestedByAssistant();
    return requested.isEmpty() ? context->getStreamService() : requested;
}

// Adds one checkable button per line and returns the height units used, one more than the number
// of lines.
int NetworkPopupView::addLineBlock(QWidget *frame, QVBoxLayout *layout, const QStringList &lines,
                                   const QStringList &names)
{
    auto *block = new QFrame(frame);
    block->setFixedSize(kWidth, kRowHeight);
    auto *blockLayout = new QHBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(0);
    blockLayout->addSpacing(15);
    auto *buttons = new QVBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    blockLayout->addLayout(buttons);
    blockLayout->addSpacing(15);

    const QString current = currentLine();
    // Numbers the buttons from 1, as setCheckedLine() expects, and ends one above the line count:
    // two lines leave 3, a block 66 pixels high.
    int k = 1;
    for (int i = 0; i < lines.size(); ++i) {
        QString text;
        // A names list shorter than the lines would read past its end; the rest get numbered texts.
        if (i < names.size())
            text = names.at(i);
        else if (i == 0)
            text = uiText(QStringLiteral("streamServiceMainline"));
        else
            text = QStringLiteral("%1%2").arg(uiText(QStringLiteral("streamServiceBackupline"))).arg(i);
        // Adding it to the layout moves it under the block; later searches still find it, as
        // findChild() also looks through nested children.
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("channel_button_%1").arg(k));
        button->setStyleSheet(QStringLiteral("QPushButton:hover{color:#5fa2ee;}QPushButton{color:white;}QPushButton{"
                                             "text-align:center;}QPushButton:checked{color:#5280FB;}"));
        button->setText(text);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(74, kRowHeight);
        connect(button, &QPushButton::clicked, this, &NetworkPopupView::onChangeStreamService);
        button->setChecked(lines.at(i) == current);
        buttons->addWidget(button);
        // Kept in button order, so the entry at i belongs to the button numbered i + 1. The text
        // is stored because a click is traced back to its line by it.
        lines_.append({lines.at(i), text});
        ++k;
    }
    block->setFixedSize(kWidth, kRowHeight * k);
    layout->addWidget(block);
    return k;
}

void NetworkPopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint global = anchor->mapToGlobal(QPoint(0, 0));
    // Centred under the anchor with a gap of 17: a popup of 148 over an anchor 40 wide at x 500
    // starts at 500 - 54 = 446.
    move(global.x() - ((width() - anchor->width()) >> 1), global.y() + anchor->height() + 17);
    // Fills the labels before the window appears, so it need not wait for the next update. An
    // empty answer changes nothing.
    applyQos(StreamContext::getStreamQos(streamUrl_));
    applyQos(StreamContext::getDownStreamQos(streamUrl_));
    // The unique connection keeps a second show() from handling every update twice.
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated, this,
            &NetworkPopupView::onStreamQosUpdated, Qt::UniqueConnection);
    // Named in full because the show() declared in this class hides the one inherited from
    // QDialog.
    QDialog::show();
}

void NetworkPopupView::onStreamQosUpdated(QString streamUrl, QString qosJson)
{
    // An update without a stream name belongs to no stream in particular.
    if (streamUrl.isEmpty())
        return;
    // The comparison turns around with the class mode. In a large class the updated name must
    // contain the popup's, so "abc" accepts "x/abc/y"; otherwise the popup's must start with the
    // updated one, so "abc_1" accepts "abc".
    const bool mine = classMode() == kLargeClass ? streamUrl.contains(streamUrl_) : streamUrl_.startsWith(streamUrl);
    if (mine)
        applyQos(qosJson);
}

// Takes partial figures: a value missing from the JSON leaves its label with the last text.
void NetworkPopupView::applyQos(const QString &qosJson)
{
    if (qosJson.isEmpty())
        return;
    Json qos(qosJson);
    for (const char *item : kQualityItems) {
        const QString key = QString::fromLatin1(item);
        // -1 marks a missing grade, which is skipped, whereas a grade of 0 is shown as unknown.
        const int quality = qos.getInt(key, -1);
        if (quality < 0)
            continue;
        // Grades count from 1 and the enumeration from 0, so grade 1 is sent as 0. A grade of 0
        // has no counterpart and is not sent. This happens even when the popup has no row for the
        // grade.
        if (quality > 0)
            emit PerformanceCenter::instance()->signal_networkQuality(static_cast<NetworkQuality>(quality - 1));
        if (QLabel *label = findChild<QLabel *>(key))
            label->setText(qualityWord(quality));
    }
    for (const QosItem &item : kFigureItems) {
        const QString key = QString::fromLatin1(item.key);
        const QString value = qos.getString(key);
        if (value.isEmpty())
            continue;
        // Rows that setup() left out have no label, so the lookup may well return null. A delay of
        // "35" becomes "35ms".
        if (QLabel *label = findChild<QLabel *>(key))
            label->setText(QStringLiteral("%1%2").arg(value, QString::fromLatin1(item.unit)));
    }
}

void NetworkPopupView::onChangeStreamService()
{
    // While an assistant's earlier request is pending, a further pick just shows a toast, and the
    // popup stays open.
    if (!requestedByAssistant().isEmpty()) {
        showToast(AutoCloseToast, QStringLiteral("waitTeacherToChangeStreamService"), 3000);
        return;
    }
    // The sender is known only while a button's signal is being handled; called any other way, the
    // slot does nothing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    QString target;
    for (const auto &line : qAsConst(lines_)) {
        if (line.second == button->text()) {
            target = line.first;
            break;
        }
    }
    ClientContext *context = ClientContext::instance();
    if (!context)
        return;
    const QString current = context->getClassMode() == kLargeClass
                                ? context->getRuntimeValue(QStringLiteral("lastPlayCdnForLargeClass"))
                                : context->getStreamService();
    // Picking the line already in use closes the popup without a question, a report or a signal.
    if (current == target) {
        close();
        return;
    }
    User *user = context->getCurrentUser();
    // An assistant's pick skips both the question and the reports. In a large class the others are
    // not asked either, but their switch is still reported.
    if (!(user && user->isAssistant())) {
        if (context->getClassMode() != kLargeClass) {
            // Has to be set before the window is hidden and the question opens: both can
            // deactivate the popup, and event() would then close and delete it.
            inquiryOpen_ = true;
            hide();
            QPointer<NetworkPopupView> self(this);
            const bool accepted = popInquiryDlg(uiText(QStringLiteral("changeStreamSdkPrompt")), QString(), nullptr);
            // The popup may have been closed and deleted while the question was up.
            if (!self)
                return;
            inquiryOpen_ = false;
            // A refusal ends here: nothing is reported and no change is announced.
            if (!accepted) {
                close();
                return;
            }
        }
        // The reporting layer's key tip with extra parameters; "change_sdk" is its description.
        reportKeyTipParams(QStringLiteral("common"), QStringLiteral("47"), QStringLiteral("change_sdk"),
                           {{QStringLiteral("from"), current}, {QStringLiteral("to"), target}}, 0,
                           QStringLiteral("change_sdk"));
        SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_SwitchSDK_Click"),
                                                              {{QStringLiteral("sdk"), target}});
    }
    NotificationCenter *center = NotificationCenter::instance();
    // Sent from the event loop after the popup has closed. The lambda copies both lines and is
    // tied to the center, so it does not touch the popup, which may be deleted by then.
    QTimer::singleShot(1, center, [center, current, target]() { emit center->signal_changeStreamService(current, target); });
    close();
}

// The index counts from 0 and the button names from 1. An index outside the list, such as -1,
// unchecks all the buttons.
void NetworkPopupView::setCheckedLine(int index)
{
    for (int i = 0; i < lines_.size(); ++i) {
        if (auto *button = findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i + 1)))
            button->setChecked(i == index);
    }
}

bool NetworkPopupView::event(QEvent *event)
{
    // A click elsewhere dismisses the popup, except while its own question is open, because that
    // question takes the activation away itself.
    if (event->type() == QEvent::WindowDeactivate && !inquiryOpen_) {
        close();
        return true;
    }
    return QDialog::event(event);
}
