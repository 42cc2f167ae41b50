/*
 * Builds and runs a pop-out option panel of the tool bar; its type decides whether it offers pen
 * shapes, text sizes, erasers or picture sources. The constructor sets that type's sizes, lets a
 * builder fill inner_ with buttons and then fixes the window size. A click sends the button's
 * object name out through signal_popBtnClick and afterwards records it as the current tool, width
 * or colour, so these names are identifiers and not mere labels. The select methods set the same
 * state from code without that signal. Losing activation or focus hides the panel.
 */
#include "view/virovovuviews/VirovovuPopFrame.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ties a colour button's identity to its picture and to the pen value it stands for.
struct ColorEntry
{
    // Used as object name, tooltip key and the name sent to listeners. It must differ from tool
    // and width names, because selectColorByName looks it up among all buttons of the panel.
    const char *name;
    // Base name only; createColorButton appends "_normal.png".
    const char *icon;
    // Alpha comes first and is part of the comparison in colorNameOfValue.
    QRgb value;
};

// Both rows of the colour buttons, in their order; the first one starts checked.
const ColorEntry kColors[] = {
    {"popRedButton", "icon_virovovu_color_red", 0xFFD20000},
    {"popBlueButton", "icon_virovovu_color_blue", 0xFF00AFE9},
    {"popYellowButton", "icon_virovovu_color_yellow", 0xFFFFC600},
    {"popGreenButton", "icon_virovovu_color_green", 0xFF00D122},
    {"popBlackButton", "icon_virovovu_color_black", 0xFF000000},
    {"popWhiteButton", "icon_virovovu_color_white", 0xFFFFFFFF},
    {"popPurpleButton", "icon_virovovu_color_purple", 0xFF8D6FC6},
    {"popOrangeButton", "icon_virovovu_color_orange", 0xFFEE6C2D},
    {"popPinkButton", "icon_virovovu_color_pink", 0xFFF29C9E},
};

// Fallback for unknown colours. It has to name an entry of kColors, or selectColorByName would
// find no button to check.
const QString kWhite = QStringLiteral("popWhiteButton");

const char kActionStyle[] =
    "QPushButton{border: none;color:rgba(255,255,255,230);font-size:12px;}"
    "QPushButton:hover{border: none;background-color: rgba(222,228,255, 69);}"
    "QPushButton:checked{border: none;background-color: rgba(222,228,255,69);}"
    "QPushButton:pressed{border: none;background-color: rgba(222,228,255,69);}";

// Text sizes show their state by brightness alone: half transparent at rest, full white when
// hovered or checked.
const char kSizeStyle[] =
    "QPushButton{border: none;color:rgba(224, 225, 236,50%);font-size:12px;line-height:16px;}"
    "QPushButton:hover{border: none;color:rgba(255,255,255,100%);}"
    "QPushButton:checked{border: none;color:rgba(255,255,255,100%);}"
    "QPushButton:pressed{border: none;color:rgba(255,255,255,100%);}";

QString uiText(const QString &key)
{
    return UISettings::instance()->getString(key);
}

} // namespace

// Only exact matches count, alpha included: 0xFFD20000 gives popRedButton, while 0xFFD20001 or
// 0x00D20000 falls through to popWhiteButton.
QString VirovovuPopFrame::colorNameOfValue(QRgb value)
{
    for (const ColorEntry &entry : kColors) {
        if (entry.value == value)
            return QString::fromLatin1(entry.name);
    }
    return kWhite;
}

VirovovuPopFrame::VirovovuPopFrame(int type, QWidget *parent)
    : QFrame(parent)
    , type_(type)
{
    // Qt::Window makes this a top-level window although it has a parent, so the parent's edges do
    // not clip it; the parent still deletes it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without this the corners outside the rounded inner_ frame would be painted as an opaque
    // rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    inner_ = new QFrame(this);
    inner_->setObjectName(QStringLiteral("virovovuPopFrame"));
    // The selector goes by object name so that the background stays on inner_ and does not spread
    // to the labels inside, which are QFrames too.
    inner_->setStyleSheet(QStringLiteral("#virovovuPopFrame{border-radius:6px;background:rgba(69,73,97, 90%);}"));
    layout->addWidget(inner_);
    // Sizes are set before each builder runs, because the builders read buttonWidth_,
    // buttonHeight_ and panelWidth_ while creating their widgets.
    switch (type) {
    case PenPanel:
        panelWidth_ = 277, panelHeight_ = 256, buttonWidth_ = buttonHeight_ = 24;
        buildPenPanel();
        break;
    case TextPanel:
        panelWidth_ = 252, panelHeight_ = 180, buttonWidth_ = 50, buttonHeight_ = 32;
        buildTextPanel();
        break;
    case EraserPanel:
        panelWidth_ = 96, panelHeight_ = 48, buttonWidth_ = 96, buttonHeight_ = 32;
        buildEraserPanel();
        break;
    // Every type other than pen, text and eraser gets the insert panel.
    default:
        panelWidth_ = 96, panelHeight_ = 58, buttonWidth_ = 96, buttonHeight_ = 32;
        // English gets wider entries. Panel and button width change together so that a button
        // still fills the whole row.
        if (ClientContext::instance() && ClientContext::instance()->getLanguage() == QLatin1String("en"))
            panelWidth_ = buttonWidth_ = 176;
        buildInsertPanel();
        break;
    }
    // Has to follow the builders: the eraser and insert panels add 32 to panelHeight_ for each
    // extra entry.
    setFixedSize(panelWidth_, panelHeight_);
}

// The row has no owner until the caller adds it to a parent layout. It opens with a 10 pixel gap
// and addToRow puts another after each button, so four text sizes of 50 take 10 + 4 * 60 = 250 of
// the panel's 252 pixels.
QHBoxLayout *VirovovuPopFrame::newRow() const
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(10);
    return row;
}

void VirovovuPopFrame::addToRow(QHBoxLayout *row, QWidget *button) const
{
    row->addWidget(button, 0, Qt::AlignCenter);
    row->addSpacing(10);
}

// Needs panelWidth_ to be set already; the line is 40 pixels shorter than the panel, for example
// 237 in the 277 wide pen panel.
QLayout *VirovovuPopFrame::separatorRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *line = new QLabel(inner_);
    line->setFixedSize(1, 1);
    line->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0.1);"));
    line->setFixedWidth(panelWidth_ - 40);
    row->addWidget(line, 0, Qt::AlignVCenter | Qt::AlignHCenter);
    return row;
}

void VirovovuPopFrame::buildPenPanel()
{
    auto *layout = new QVBoxLayout(inner_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(10);
    QHBoxLayout *shapes = newRow();
    const char *shapeTable[][2] = {{"popPenButton", "icon_virovovu_pen_2"},   {"popLineButton", "icon_virovovu_line"},
                                   {"popArrowButton", "icon_virovovu_arrow"}, {"popRectButton", "icon_virovovu_rect"},
                                   {"popCircleButton", "icon_virovovu_circle"},
                                   {"poptriangleButton", "icon_virovovu_triangle"}};
    for (const auto &shape : shapeTable)
        addToRow(shapes, createIconButton(shape[0], shape[1], shape[0], false));
    layout->addLayout(shapes);
    layout->addSpacing(10);
    layout->addLayout(separatorRow());
    layout->addSpacing(10);
    QHBoxLayout *widths = newRow();
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("popRudeButton_%1").arg(i);
        addToRow(widths, createIconButton(name, QStringLiteral("icon_virovovu_rude%1").arg(i), name, true));
    }
    layout->addLayout(widths);
    layout->addSpacing(10);
    layout->addLayout(separatorRow());
    layout->addSpacing(10);
    layout->addLayout(buildColorRows());
    layout->addSpacing(10);
    // Shape and width are separate choices, so each needs its own default.
    selectTool(QStringLiteral("popPenButton"));
    selectWidth(QStringLiteral("popRudeButton_1"));
}

void VirovovuPopFrame::buildTextPanel()
{
    auto *layout = new QVBoxLayout(inner_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(10);
    QHBoxLayout *sizes = newRow();
    const char *keys[] = {"virovovu_frame_tooltip_text_font_small", "virovovu_frame_tooltip_text_font_medium",
                          "virovovu_frame_tooltip_text_font_large", "virovovu_frame_tooltip_text_font_super"};
    for (int i = 0; i < 4; ++i) {
        // Size names count from 1, popTextButton_1 to popTextButton_4, unlike the pen widths,
        // which count from 0. The tooltip key is empty because the label already shows the text.
        QPushButton *button = createTextButton(QStringLiteral("popTextButton_%1").arg(i + 1),
                                               uiText(QString::fromLatin1(keys[i])), QString());
        button->setStyleSheet(QString::fromLatin1(kSizeStyle));
        addToRow(sizes, button);
    }
    layout->addLayout(sizes);
    layout->addSpacing(10);
    layout->addLayout(separatorRow());
    layout->addSpacing(10);
    layout->addLayout(buildColorRows());
    layout->addSpacing(10);
    selectTool(QStringLiteral("popTextButton_1"));
}

void VirovovuPopFrame::buildEraserPanel()
{
    auto *layout = new QVBoxLayout(inner_);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    QPushButton *eraser = createTextButton(QStringLiteral("smartEraserButton"),
                                           uiText(QStringLiteral("virovovu_frame_smart_eraser")), QString());
    eraser->setCheckable(false);
    layout->addWidget(eraser);
    const User *user = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    // Decided once, while the panel is built: without a current user, or with one who is not a
    // teacher, there is no clear entry and the height stays 48 instead of 80.
    if (user && user->isTeacher()) {
        QPushButton *clear = createTextButton(QStringLiteral("clearButton"),
                                              uiText(QStringLiteral("virovovu_frame_tooltip_clear")), QString());
        clear->setCheckable(false);
        layout->addWidget(clear);
        panelHeight_ += 32;
    }
    for (QPushButton *button : qAsConst(toolButtons_))
        button->setStyleSheet(QString::fromLatin1(kActionStyle));
}

void VirovovuPopFrame::buildInsertPanel()
{
    auto *layout = new QVBoxLayout(inner_);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    const ClientContext *context = ClientContext::instance();
    // Without a client context the mode counts as 1, which keeps the QR code entry.
    const int mode = context ? context->getClassMode() : 1;
    const bool largeGroup = context && context->getSmallClassMode() == QLatin1String("largeGroupClass");
    using Action = QPair<QString, QString>;
    QList<Action> actions = {Action(QStringLiteral("virovovulocalinsertButton"), QStringLiteral("virovovulocalinsert"))};
    // Mode 3 drops the QR code entry at once, mode 4 only for a large group class.
    if (!(mode == 3 || (mode == 4 && largeGroup)))
        actions.append(Action(QStringLiteral("qrcodeuploadButton"), QStringLiteral("qrcodeupload")));
    actions.append(Action(QStringLiteral("screenShotButton"), QStringLiteral("virovovuScreenshot")));
    actions.append(Action(QStringLiteral("screenShotAndHideButton"), QStringLiteral("virovovuScreenshotAndHide")));
    for (int i = 0; i < actions.size(); ++i) {
        QPushButton *button = createTextButton(actions[i].first, uiText(actions[i].second), QString());
        button->setCheckable(false);
        button->setStyleSheet(QString::fromLatin1(kActionStyle));
        layout->addWidget(button);
        // The starting height of 58 already holds the first entry. Four entries give 58 + 3 * 32 =
        // 154, three give 122.
        if (i > 0)
            panelHeight_ += 32;
    }
}

QLayout *VirovovuPopFrame::buildColorRows()
{
    // One exclusive group spans both rows, so a pick in one row unchecks the colour in the other.
    colors_ = new QButtonGroup(this);
    colors_->setExclusive(true);
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QHBoxLayout *first = newRow();
    QHBoxLayout *second = newRow();
    // The bound equals the number of entries in kColors; a new colour needs both changed.
    for (int i = 0; i < 9; ++i) {
        const QString name = QString::fromLatin1(kColors[i].name);
        QPushButton *button = createColorButton(name, QString::fromLatin1(kColors[i].icon), name);
        colors_->addButton(button);
        addToRow(i < 5 ? first : second, button);
        if (i == 0)
            button->setChecked(true);
    }
    // The second row has only four colours. This blank of a button's width fills the fifth place
    // so that the columns line up.
    auto *filler = new QLabel(inner_);
    filler->setFixedWidth(24);
    addToRow(second, filler);
    rows->addLayout(first);
    rows->addSpacing(10);
    rows->addLayout(second);
    // buttonClicked reports user clicks only, so setChecked calls from code do not reach the slot.
    connect(colors_, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &VirovovuPopFrame::slot_colorBtnClicked);
    return rows;
}

QPushButton *VirovovuPopFrame::newButton(const QString &name, const QString &tipKey)
{
    auto *button = new QPushButton(inner_);
    // A button that took the focus on a click could take it from the panel, and focusOutEvent
    // would then hide it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setObjectName(name);
    if (!tipKey.isEmpty())
        button->setToolTip(uiText(tipKey));
    return button;
}

QPushButton *VirovovuPopFrame::createIconButton(const QString &name, const QString &icon, const QString &tipKey,
                                                bool isWidth)
{
    QPushButton *button = newButton(name, tipKey);
    button->setFixedSize(buttonWidth_, buttonHeight_);
    button->setCheckable(true);
    // One arg call fills both places of %1: icon_virovovu_line yields icon_virovovu_line.png and,
    // for hover, checked and pressed, icon_virovovu_line_hover.png.
    button->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/icon/images/%1.png);background:transparent;border:none;"
                       "width:%2px;height:%3px;}"
                       "QPushButton:hover,QPushButton:checked,QPushButton:pressed{border-image:url(:/icon/images/"
                       "%1_hover.png);}QToolTip{background:white;color:black;}")
            .arg(icon)
            .arg(buttonWidth_)
            .arg(buttonHeight_));
    // Separate lists keep the two choices independent: picking popLineButton unchecks the other
    // shapes but leaves popRudeButton_1 checked.
    if (isWidth) {
        widthButtons_.append(button);
        connect(button, &QPushButton::clicked, this, &VirovovuPopFrame::onClickBtnOther);
    } else {
        toolButtons_.append(button);
        connect(button, &QPushButton::clicked, this, &VirovovuPopFrame::onClickBtn);
    }
    return button;
}

// The button joins neither toolButtons_ nor widthButtons_ and gets no click connection here;
// buildColorRows puts it in the colour group, which handles both.
QPushButton *VirovovuPopFrame::createColorButton(const QString &name, const QString &icon, const QString &tipKey)
{
    QPushButton *button = newButton(name, tipKey);
    button->setFixedSize(24, 24);
    button->setCheckable(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton{image:url(:/icon/images/%1_normal.png);width:24px;height:24px;border:none;}"
                       "QPushButton:hover{border-image:url(:/icon/images/virovovu/icon_virovovu_color_hover.png);}"
                       "QPushButton:checked{border-image:url(:/icon/images/icon_virovovu_color_selected.png);}"
                       "QToolTip{background:white;color:black;}")
            .arg(icon));
    return button;
}

// Buttons start checkable, which suits the text sizes; the eraser and insert builders switch that
// off for their one-time actions.
QPushButton *VirovovuPopFrame::createTextButton(const QString &name, const QString &text, const QString &tipKey)
{
    QPushButton *button = newButton(name, tipKey);
    button->setFixedSize(buttonWidth_, buttonHeight_);
    button->setCheckable(true);
    button->setText(text);
    toolButtons_.append(button);
    connect(button, &QPushButton::clicked, this, &VirovovuPopFrame::onClickBtn);
    return button;
}

void VirovovuPopFrame::reportChoice(const QString &name) const
{
    reportKeyTipWithParams(QStringLiteral("common"), QStringLiteral("50"), QStringLiteral("virovovu"),
                           {{QStringLiteral("btn_name"), name}}, QStringLiteral("virovovu_tool_changed"), 0);
}

void VirovovuPopFrame::onClickBtn(bool)
{
    // sender() is null when the slot is called directly rather than by a signal.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    // Sent before selectTool, so during a directly connected slot currentTool_ still holds the
    // former choice.
    emit signal_popBtnClick(name);
    if (name != currentTool_)
        reportChoice(name);
    selectTool(name);
    // Only picture sources close the panel at once; the other panels stay open for further
    // choices.
    if (type_ == InsertPanel)
        hide();
}

void VirovovuPopFrame::onClickBtnOther(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    emit signal_popBtnClick(name);
    if (name != currentTool_)
        reportChoice(name);
    selectWidth(name);
}

// The exclusive group has already moved the check mark, so only the name is left to store.
void VirovovuPopFrame::slot_colorBtnClicked(QAbstractButton *button)
{
    const QString name = button->objectName();
    emit signal_popBtnClick(name);
    currentColor_ = name;
    if (name != currentTool_)
        reportChoice(name);
}

// Clearing, local insert and QR code upload are actions rather than tools: they return early and
// leave the earlier tool current.
void VirovovuPopFrame::selectTool(const QString &name)
{
    if (name == QLatin1String("clearButton") || name == QLatin1String("virovovulocalinsertButton")
        || name == QLatin1String("qrcodeuploadButton"))
        return;
    currentTool_ = name;
    // Tool buttons are in no exclusive group, so clicking the checked one unchecks it; this loop
    // checks it again and clears the others. Uncheckable buttons ignore setChecked.
    for (QPushButton *button : qAsConst(toolButtons_))
        button->setChecked(button->objectName() == name);
}

// Reads the buttons and not currentTool_, so the eraser and insert panels, whose buttons cannot be
// checked, give an empty string even after a click.
QString VirovovuPopFrame::currentCheckedTool() const
{
    for (QPushButton *button : toolButtons_) {
        if (button->isChecked())
            return button->objectName();
    }
    return QString();
}

// An unknown name is still stored, but then no width button remains checked.
void VirovovuPopFrame::selectWidth(const QString &name)
{
    currentWidth_ = name;
    for (QPushButton *button : qAsConst(widthButtons_))
        button->setChecked(button->objectName() == name);
}

void VirovovuPopFrame::selectColorByName(const QString &name)
{
    // A null name would make findChild return any button, so empty names go straight to the white
    // fallback.
    auto *button = name.isEmpty() ? nullptr : findChild<QPushButton *>(name);
    // Only a colour button: a tool's or width's name would check that button and name no colour.
    if (!button || !colors_ || !colors_->buttons().contains(button)) {
        currentColor_ = kWhite;
        button = findChild<QPushButton *>(kWhite);
    } else {
        currentColor_ = name;
    }
    // Panels without colour buttons find none here, yet currentColor_ has been set to white all
    // the same.
    if (button)
        button->setChecked(true);
}

void VirovovuPopFrame::selectColorByValue(QRgb value)
{
    selectColorByName(colorNameOfValue(value));
}

// Hides the panel when another window becomes active. signal_hide follows hide(), so listeners
// find the panel already hidden; the hide() calls in onClickBtn and focusOutEvent do not send it
// themselves.
bool VirovovuPopFrame::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
        emit signal_hide();
        return true;
    }
    return QFrame::event(event);
}

void VirovovuPopFrame::focusOutEvent(QFocusEvent *event)
{
    // This path informs the notification centre instead of signal_hide, and does so before the
    // panel is hidden.
    emit NotificationCenter::instance()->signal_showPopWindow(this, false);
    hide();
    QFrame::focusOutEvent(event);
}

void VirovovuPopFrame::showEvent(QShowEvent *event)
{
    // Brings the check marks back in line with the remembered tool on each showing. With no tool
    // chosen yet the loop is skipped, since it would uncheck every button.
    if (!currentTool_.isEmpty()) {
        for (QPushButton *button : qAsConst(toolButtons_))
            button->setChecked(button->objectName() == currentTool_);
    }
    QFrame::showEvent(event);
}
