/*
 * Builds one toast bar and keeps its size and place in step with its text. The constructor lays
 * out the widgets once, with buttons only if an action is given. Every later change of text, row
 * or offset is stored and then handed to placeTip, which measures the text and centres the bar
 * over the anchor. The buttons only pass clicks on to the action; the bar neither hides nor
 * deletes itself on a click.
 */
#include "view/common/toasttip/TipBarBase.h"

#include "utils/uisettings/UISettings.h"
#include "view/common/toasttip/ManualToastAction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kHeight = 36;
const int kIconSize = 36;
const int kSpacing = 6;
const int kMinimumWidth = 200;
// Added to the text's width: 6 + 36 + 6 = 48 go to the icon and its spacing on the left, which
// leaves 32 on the right.
const int kTextMargin = 80;
// The spacing of 12 at the right edge and the 26 wide close button; it has to match the layout in
// setupUi.
const int kCloseExtra = 12 + 26;
// The 60 wide action button and the spacing of 6 after it.
const int kActionButtonExtra = 60 + 6;

const char kActionButtonStyle[] = "QPushButton{border:none;border-radius:12px;background-color:#5fa2ee;"
                                  "font-size:12px;color:white;} "
                                  "QPushButton:hover{background-color:#84beff;}";
const char kCloseButtonStyle[] = "QPushButton{border:none;background-color:transparent;"
                                 "image:url(:/icon/images/icon_close_toast_tip.png);}";

} // namespace

TipBarBase::TipBarBase(QWidget *anchor, int posY, int horizontalOffset, ManualToastAction *action)
    : FrameBase(anchor)
    , anchor_(anchor)
    , posY_(posY)
    , horizontalOffset_(horizontalOffset)
    , action_(action)
{
    // Lets the corners outside the rounded frame show what lies behind the bar.
    setAttribute(Qt::WA_TranslucentBackground);
    // A window of its own over the anchor, hidden by the frame registry with the main window.
    setTopLevelWindow(true, false);
    // Showing a toast never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedHeight(kHeight);
    setupUi();
    hide();
}

void TipBarBase::setupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *center = new QFrame(this);
    center->setObjectName(QStringLiteral("tipCenterFrame"));
    center->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    center->setStyleSheet(QStringLiteral("QFrame {background: rgba(58, 69, 81, 178); border-radius: 6px;}"));
    outer->addWidget(center);

    auto *row = new QHBoxLayout(center);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(kSpacing);
    auto *icon = new QLabel(center);
    icon->setObjectName(QStringLiteral("tipIconLabel"));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setPixmap(QPixmap(QStringLiteral(":/icon/images/icon_tip_light.png")));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:transparent;"));
    row->addWidget(icon);
    row->addSpacing(kSpacing);

    textLabel_ = new QLabel(center);
    textLabel_->setObjectName(QStringLiteral("tipTextLabel"));
    // Toasts may carry peer text: never rich text.
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabel_->setStyleSheet(QStringLiteral("color:white;font-size:14px; background:transparent;"));
    // Whole-pixel advances, so the measured width matches what the label draws.
    QFont font = textLabel_->font();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    font.setStyleStrategy(QFont::ForceIntegerMetrics);
    QT_WARNING_POP
    textLabel_->setFont(font);
    row->addWidget(textLabel_);

    // Without an action the bar ends after the text and has no button, so something else has to
    // close it.
    if (!action_)
        return;
    row->addStretch();
    if (!action_->buttonText().isEmpty()) {
        auto *actionButton = new QPushButton(action_->buttonText(), center);
        actionButton->setObjectName(QStringLiteral("tipActionButton"));
        actionButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        actionButton->setFixedSize(60, 26);
        actionButton->setStyleSheet(QString::fromLatin1(kActionButtonStyle));
        connect(actionButton, &QPushButton::clicked, this, &TipBarBase::onDoAction);
        row->addWidget(actionButton, 0, Qt::AlignVCenter);
        row->addSpacing(kSpacing);
    }
    auto *closeButton = new QPushButton(center);
    closeButton->setObjectName(QStringLiteral("tipCloseButton"));
    closeButton->setFixedSize(26, 26);
    closeButton->setStyleSheet(QString::fromLatin1(kCloseButtonStyle));
    connect(closeButton, &QPushButton::clicked, this, &TipBarBase::onClose);
    row->addWidget(closeButton, 0, Qt::AlignVCenter);
    row->addSpacing(12);
}

void TipBarBase::setText(const QString &text)
{
    rawText_ = text;
    // The lookup falls back to an empty string, which marks a text that is no key; such a text is
    // shown as it is.
    const QString keyed = UISettings::instance()->getString(text, QString());
    displayText_ = keyed.isEmpty() ? text : keyed;
    textLabel_->setText(displayText_);
    placeTip();
}

QString TipBarBase::text() const
{
    return rawText_;
}

void TipBarBase::showTip(bool show, const QString &text)
{
    // An empty text leaves the current one in place, so showTip can also just show or hide the
    // bar.
    setVisible(show);
    if (!text.isEmpty())
        setText(text);
}

void TipBarBase::setPosY(int posY)
{
    posY_ = posY;
    placeTip();
}

void TipBarBase::setHorizontalOffset(int offset)
{
    horizontalOffset_ = offset;
    placeTip();
}

// With the text gone placeTip does nothing, so the hidden bar keeps its last size and place until
// setText is called again.
void TipBarBase::clearTip()
{
    hide();
    displayText_.clear();
    rawText_.clear();
    textLabel_->clear();
    posY_ = 0;
}

void TipBarBase::onDoAction()
{
    // The guarded pointer is null once the action has been deleted; a click then does nothing.
    if (action_)
        emit action_->signal_doAction(action_);
}

void TipBarBase::onClose()
{
    if (action_)
        action_->close();
}

void TipBarBase::placeTip()
{
    // Before the first text there is nothing to measure; a row or offset set until then is only
    // stored and takes effect with setText.
    if (!textLabel_ || displayText_.isEmpty())
        return;
    // The label's style sheet sets its font.
    textLabel_->ensurePolished();
    // The minimum applies to the text part alone, and button widths come on top. A text 100 wide
    // gives max(180, 200) = 200, with both buttons 200 + 38 + 66 = 304; one 200 wide gives 280 and
    // 384.
    int width = qMax(textLabel_->fontMetrics().horizontalAdvance(displayText_) + kTextMargin, kMinimumWidth);
    if (action_) {
        width += kCloseExtra;
        if (!action_->buttonText().isEmpty())
            width += kActionButtonExtra;
    }
    resize(width, kHeight);
    if (anchor_) {
        // An anchor of 800 and a bar of 200 give x = 300. An anchor narrower than the bar gives a
        // negative x, which is kept. The bar is a top-level window, so the point is mapped to the
        // screen.
        const int x = (anchor_->width() - width) / 2 + horizontalOffset_;
        move(anchor_->mapToGlobal(QPoint(x, posY_)));
    }
}
