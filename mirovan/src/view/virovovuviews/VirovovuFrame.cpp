/*
 * Builds the whiteboard tool bar and turns its buttons into calls on the drawing room and on the
 * current document's context. initLayout() creates the buttons and can run again to lay them out
 * anew. A click goes through onClickBtn() to onButtonClicked(), which sets the checked button and
 * the mode, then passes panel choices to onClickpopBtn(), where names are looked up in tables. The
 * room is fetched on demand and may be missing; virovovuContextIdChanged() must supply the context
 * before undo and redo work. A recovery step picks the default tool and colour once the bar is
 * shown or enabled.
 */
#include "view/virovovuviews/VirovovuFrame.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/virovovuviews/VirovovuButton.h"
#include "view/virovovuviews/VirovovuPopFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Width of a vertical bar or height of a horizontal one; showPopFrame() also uses it to place a
// panel beside the bar.
constexpr int kThickness = 50;

// One tool button. The name becomes the object name, by which the handlers tell the buttons apart,
// and the icons are resource names without folder or extension.
struct ButtonEntry
{
    const char *name;
    const char *icon;
    const char *disabledIcon;
    bool checkable;
    const char *tipKey;
};

// The tool buttons in creation order.
const ButtonEntry kButtons[] = {
    {"docButton", "icon_virovovu_doc", "icon_virovovu_doc", true, "virovovu_frame_tooltip_doc"},
    {"selectButton", "icon_virovovu_select", "icon_virovovu_select", true, "virovovu_frame_tooltip_select"},
    {"laserButton", "icon_virovovu_laser_pen", "icon_virovovu_laser_pen", true, "virovovu_frame_tooltip_laser"},
    {"penButton", "icon_virovovu_pen", "icon_virovovu_pen", true, "virovovu_frame_tooltip_pen"},
    {"imageButton", "icon_virovovu_image", "icon_virovovu_image", false, "virovovu_frame_tooltip_image"},
    {"textButton", "icon_virovovu_text", "icon_virovovu_text", true, "virovovu_frame_tooltip_text"},
    {"smartEraserButton", "icon_virovovu_smart_Eraser", "icon_virovovu_smart_Eraser", true,
     "virovovu_frame_tooltip_clean"},
    {"undoButton", "icon_virovovu_revocation", "icon_virovovu_revocation_disable", false,
     "virovovu_frame_tooltip_undo"},
    {"redoButton", "icon_virovovu_disrevocation", "icon_virovovu_disrevocation_disable", false,
     "virovovu_frame_tooltip_redo"},
};

// A shape of the pen panel: the name its button sends, the pen type passed to the room and the
// word used in analytics. The icon also replaces the one on the pen button.
struct ShapeEntry
{
    const char *name;
    const char *icon;
    int penType;
    const char *reportName;
};

const ShapeEntry kShapes[] = {
    {"popPenButton", "icon_virovovu_pen", 2, "pen"},       {"popLineButton", "icon_virovovu_line", 4, "line"},
    {"popArrowButton", "icon_virovovu_arrow", 5, "arrow"}, {"popRectButton", "icon_virovovu_rect", 6, "rect"},
    {"popCircleButton", "icon_virovovu_circle", 8, "circle"},
    {"poptriangleButton", "icon_virovovu_triangle", 7, "triangle"},
};

// A colour shared by the pen and text panels. The value is 0xAARRGGBB, and each entry has full
// alpha.
struct ColorEntry
{
    const char *name;
    QRgb value;
    const char *reportName;
};

const ColorEntry kColors[] = {
    {"popRedButton", 0xFFD20000, "red"},       {"popBlueButton", 0xFF00AFE9, "blue"},
    {"popYellowButton", 0xFFFFC600, "yellow"}, {"popGreenButton", 0xFF00D122, "green"},
    {"popBlackButton", 0xFF000000, "black"},   {"popWhiteButton", 0xFFFFFFFF, "white"},
    {"popPurpleButton", 0xFF8D6FC6, "purple"}, {"popOrangeButton", 0xFFEE6C2D, "orange"},
    {"popPinkButton", 0xFFF29C9E, "pink"},
};

// Serves both pen widths and font sizes, so the two tables need distinct names: onClickpopBtn()
// tells a width from a font size only by the table that holds the name.
struct SizeEntry
{
    const char *name;
    int value;
    const char *reportName;
};

const SizeEntry kWidths[] = {{"popRudeButton_0", 1, "super_thin"},
                             {"popRudeButton_1", 3, "thine"},
                             {"popRudeButton_2", 6, "normal"},
                             {"popRudeButton_3", 9, "thick"},
                             {"popRudeButton_4", 12, "super_thick"}};

// onRoomEnteredTextEdit() maps these sizes back to names with its own list of numbers, so a change
// here must be repeated there.
const SizeEntry kFontSizes[] = {{"popTextButton_1", 15, "small"},
                                {"popTextButton_2", 24, "normal"},
                                {"popTextButton_3", 30, "large"},
                                {"popTextButton_4", 40, "super"}};

// Finds an entry by exact name and returns a pointer into the static table, or null. The array
// size is deduced, so a table can grow without other changes.
template <typename Entry, size_t N>
const Entry *findEntry(const Entry (&table)[N], const QString &name)
{
    for (const Entry &entry : table) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// A name from a panel as the analytics event carries it; unknown names go out unchanged.
template <typename Entry, size_t N>
QString reportNameOf(const Entry (&table)[N], const QString &name)
{
    const Entry *entry = findEntry(table, name);
    return entry ? QString::fromLatin1(entry->reportName) : name;
}

const ClientContext *context()
{
    return ClientContext::instance();
}

// Without a context or a user both role checks give false, so "not a teacher" doesn't imply "a
// student".
bool currentUserIsTeacher()
{
    const User *user = context() ? context()->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

bool currentUserIsStudent()
{
    const User *user = context() ? context()->getCurrentUser() : nullptr;
    return user && user->isStudent();
}

// False as well when there is no current class.
bool isExperienceLesson()
{
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    return entry && entry->isExperienceLesson();
}

void track(const QString &event)
{
    SensorsReportManager::instance()->track(event);
}

// The tool bar's defaults hold when its section lacks the key; the class board places the bar
// by the same reading.
QString profileValue(const char *key, const char *defaultValue)
{
    return Profile::getValueOrDefault(QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

// A profile without the key gives a vertical bar, and a value other than "vertical" gives a
// horizontal one.
bool verticalLayout()
{
    return profileValue("ui.virovovu.layout", "vertical") == QLatin1String("vertical");
}

void trackWith(const QString &event, const QMap<QString, QString> &properties)
{
    SensorsReportManager::instance()->trackWithProperties(event, properties);
}

// "icon_virovovu_doc" becomes ":/icon/images/icon_virovovu_doc.png".
QString imagePath(const QString &icon)
{
    return QStringLiteral(":/icon/images/%1.png").arg(icon);
}

} // namespace

// Sets up the window and two nested frames: the outer one carries the visible background, the
// inner one holds the buttons. No button exists until initLayout() runs.
VirovovuFrame::VirovovuFrame(QWidget *parent)
    : FrameBase(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
    setAttribute(Qt::WA_DeleteOnClose);
    // Shows tooltips even while the bar isn't the active window, which is its usual state as the
    // user works in another one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    outer_ = new QFrame(this);
    outer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(outer_);
    auto *outerLayout = new QHBoxLayout(outer_);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);
    inner_ = new QFrame(outer_);
    inner_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner_->setStyleSheet(QStringLiteral("QFrame {background:transparent;} QToolTip { background: white; border: none;}"));
    outerLayout->addWidget(inner_);
    // Has to follow the creation of outer_, whose style sheet it sets.
    setFloating(false);
    // Measures the screen that holds the main window, or the primary screen without one. The
    // result is taken once here and sets the button size in createButton().
    QDesktopWidget *desktop = QApplication::desktop();
    QWidget *main = MainWindow::instance();
    const int screen = main ? desktop->screenNumber(main) : desktop->primaryScreen();
    smallScreen_ = isSmallScreenHeight(desktop->screenGeometry(screen).height());
    // Queued, so the slot runs from the event loop after the current handler has returned. A check
    // mark requested during a click is thus applied after the click has set its own.
    connect(this, &VirovovuFrame::signal_setBtnChecked, this, &VirovovuFrame::slot_setBtnChecked,
            Qt::QueuedConnection);
}

VirovovuFrame::~VirovovuFrame()
{
    qDebug() << "life-cycle:VirovovuFrame::~VirovovuFrame";
    // The dialog is created without a parent, so Qt wouldn't delete it along with the bar. Outside
    // onInsertImage() the pointer is null and this does nothing.
    delete fileDialog_;
}

// Turns a configured colour name into its table value: "blue" gives 0xFF00AFE9. Names outside the
// short list give opaque black.
QRgb VirovovuFrame::colorFromName(const QString &name)
{
    static const char *known[] = {"red", "blue", "yellow", "green", "white"};
    for (const char *color : known) {
        if (name == QLatin1String(color)) {
            for (const ColorEntry &entry : kColors) {
                if (QLatin1String(entry.reportName) == name)
                    return entry.value;
            }
        }
    }
    return 0xFF000000;
}

// A floating bar is rounded on four corners, a docked one only on the right. initLayout() reads
// floating_ for the extra lines at the start, so a change shows there only after the next layout.
void VirovovuFrame::setFloating(bool floating)
{
    floating_ = floating;
    outer_->setStyleSheet(floating ? QStringLiteral("QFrame {background: rgba(69, 73, 97, 1); border-radius:10px;}")
                                   : QStringLiteral("QFrame {background: rgba(69, 73, 97, 1); "
                                                    "border-top-right-radius:10px;border-bottom-right-radius:10px;}"));
}

void VirovovuFrame::onImagePasted()
{
    // Moves only the check mark to the select button; the room's pen type isn't touched on this
    // path.
    emit signal_setBtnChecked(QStringLiteral("selectButton"), true);
}

// A room set here stops fetchRoom() from looking one up; null makes the next fetch ask the class
// board again.
void VirovovuFrame::setVirovovuRoom(VirovovuRoom *room)
{
    room_ = room;
}

VirovovuRoom *VirovovuFrame::virovovuRoom()
{
    fetchRoom();
    return room_;
}

// Looks the room up once and keeps it. Views, board or room may not exist yet, so room_ can still
// be null afterwards and callers have to test it; the next call then tries again.
void VirovovuFrame::fetchRoom()
{
    if (room_)
        return;
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassBoard *board = views ? views->classBoard() : nullptr;
    if (board)
        room_ = board->virovovuRoom().data();
}

// Creates a button under the inner frame and adds it to buttons_, the list that button(),
// checkOnly() and the layout work on. The caller sets whether it can be checked and connects it.
VirovovuButton *VirovovuFrame::createButton(const QString &objectName, const QString &icon,
                                            const QString &disabledIcon)
{
    auto *button = new VirovovuButton(inner_);
    // A click leaves the keyboard focus where it is, for instance in a text being typed on the
    // board.
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int size = smallScreen_ ? 28 : 32;
    button->setFixedSize(size, size);
    button->setImages(imagePath(icon), QStringLiteral(":/icon/images/%1_hover.png").arg(icon), imagePath(disabledIcon));
    buttons_.append(button);
    return button;
}

// Runs only while the inner frame has no layout, so later layouts reuse these buttons with their
// icons, state and connections.
void VirovovuFrame::createButtons()
{
    for (const ButtonEntry &entry : kButtons) {
        const QString name = QString::fromLatin1(entry.name);
        // Without permission for pictures the button isn't created at all, and later lookups by
        // this name return null.
        if (name == QLatin1String("imageButton") && !pictureAllowed_)
            continue;
        VirovovuButton *button =
            createButton(name, QString::fromLatin1(entry.icon), QString::fromLatin1(entry.disabledIcon));
        button->setCheckable(entry.checkable);
        // The marker tells that a click opens a panel. It follows onButtonClicked(): an experience
        // lesson goes straight to the file dialog, and a student gets the eraser without a panel.
        if (name == QLatin1String("penButton") || name == QLatin1String("textButton"))
            button->setHasMore(true);
        else if (name == QLatin1String("imageButton"))
            button->setHasMore(!isExperienceLesson());
        else if (name == QLatin1String("smartEraserButton"))
            button->setHasMore(currentUserIsTeacher());
        button->setToolTip(UISettings::instance()->getString(QString::fromLatin1(entry.tipKey)));
        button->setSmallScreen(smallScreen_);
        // Nothing can be undone before a document is known; virovovuContextIdChanged() sets the
        // real state.
        if (name == QLatin1String("undoButton") || name == QLatin1String("redoButton"))
            button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, &VirovovuFrame::onClickBtn);
    }
}

// The line runs across the bar: length 26 gives 26 x 1 px in a vertical bar and 1 x 26 px in a
// horizontal one.
QWidget *VirovovuFrame::createSeparator(int length)
{
    auto *separator = new QWidget(inner_);
    if (verticalLayout())
        separator->setFixedSize(length, 1);
    else
        separator->setFixedSize(1, length);
    separator->setStyleSheet(QStringLiteral("background-color:rgba(255, 255, 255, 38);"));
    return separator;
}

// Arranges the buttons named in the profile, in that order, and connects the bar to the
// notification hub. It can be called again, for example after the layout setting or the floating
// state has changed.
void VirovovuFrame::initLayout()
{
    if (QLayout *old = inner_->layout()) {
        // Removed at once rather than later: the frame takes no new layout while it still has
        // one. The old separators go with it; the buttons stay children of the inner frame.
        while (QLayoutItem *item = old->takeAt(0)) {
            // Only separators are deleted. The buttons have to survive, as buttons_ still points
            // to them.
            if (QWidget *w = item->widget(); w && !dynamic_cast<VirovovuButton *>(w))
                w->deleteLater();
            delete item;
        }
        delete old;
    } else {
        createButtons();
    }
    // Makes the next show of the bar choose the default tool again for users who aren't teachers.
    needRecover_ = true;
    docAllowed_ = false;
    // Hidden first, so buttons missing from the profile list stay out of sight; the loop below
    // shows the listed ones.
    for (VirovovuButton *button : qAsConst(buttons_))
        button->hide();
    const QStringList names = Profile::getList(QStringLiteral("ui.virovovu.buttons"));
    vertical_ = verticalLayout();
    QBoxLayout *layout = nullptr;
    if (vertical_) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Frees the height that an earlier horizontal layout had fixed; otherwise the bar would
        // stay 50 px high. The other branch does the same for the width.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(kThickness);
        layout = new QVBoxLayout(inner_);
        layout->setSpacing(5);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(kThickness);
        layout = new QHBoxLayout(inner_);
        layout->setSpacing(0);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    const Qt::Alignment align = vertical_ ? Qt::AlignHCenter : Qt::AlignVCenter;
    layout->addSpacing(5);
    if (floating_) {
        layout->addSpacing(5);
        layout->addWidget(createSeparator(16), 0, Qt::AlignHCenter);
        layout->addWidget(createSeparator(16), 0, Qt::AlignHCenter);
        layout->addSpacing(5);
    }
    // The list holds short names: "pen" finds "penButton", and "|" stands for a separator. Names
    // without a button are skipped.
    for (const QString &name : names) {
        if (name == QLatin1String("|")) {
            layout->addWidget(createSeparator(26), 0, align);
            continue;
        }
        VirovovuButton *found = button(name + QStringLiteral("Button"));
        if (!found)
            continue;
        // In a vertical bar undo gets a line before it even when the profile lists none.
        if (vertical_ && found->objectName() == QLatin1String("undoButton"))
            layout->addWidget(createSeparator(26), 0, align);
        found->show();
        layout->addWidget(found, 0, align);
    }
    layout->addSpacing(5);
    fetchRoom();
    NotificationCenter *hub = NotificationCenter::instance();
    // Only a teacher's bar follows this switch. UniqueConnection keeps a repeated initLayout()
    // from connecting twice, which would run each handler twice.
    if (currentUserIsTeacher()) {
        connect(hub, &NotificationCenter::signal_enable_user_operate, this, &VirovovuFrame::enableUserOperate,
                Qt::UniqueConnection);
        // The signal reports later changes only, so the current state is read here. It goes to
        // enable() directly and starts no recovery.
        enable(serializationCenter::instance()->isUserOperateEnabled());
    }
    connect(hub, &NotificationCenter::signal_enableVirovovuFrame, this, &VirovovuFrame::enable, Qt::UniqueConnection);
    connect(hub, &NotificationCenter::signal_DeleteKeyClicked, this, &VirovovuFrame::onDeleteSelected,
            Qt::UniqueConnection);
    connect(hub, &NotificationCenter::signal_virovovuInsertRemoteImage, this,
            &VirovovuFrame::onInsertImageWithRemoteSource, Qt::UniqueConnection);
    connect(hub, &NotificationCenter::signal_insertImageToVirovovuFromScreenShot, this,
            &VirovovuFrame::slot_insertImageFromScreenShot, Qt::UniqueConnection);
}

// Null when the button wasn't created, so callers must test the result.
VirovovuButton *VirovovuFrame::button(const QString &name) const
{
    for (VirovovuButton *b : buttons_) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

// Returns the panel as it stands, possibly null, while ensurePanel() creates it. An unknown type
// gives the insert panel in both.
VirovovuPopFrame *VirovovuFrame::popFrame(int type) const
{
    switch (type) {
    case VirovovuPopFrame::PenPanel:
        return penPanel_;
    case VirovovuPopFrame::TextPanel:
        return textPanel_;
    case VirovovuPopFrame::EraserPanel:
        return eraserPanel_;
    default:
        return insertPanel_;
    }
}

// Creates a panel on first use and returns the same one until reset(). The pointer to the member
// lets one piece of code fill whichever of the four fields the type selects.
VirovovuPopFrame *VirovovuFrame::ensurePanel(int type)
{
    VirovovuPopFrame **slot = type == VirovovuPopFrame::PenPanel    ? &penPanel_
                              : type == VirovovuPopFrame::TextPanel ? &textPanel_
                              : type == VirovovuPopFrame::EraserPanel ? &eraserPanel_
                                                                      : &insertPanel_;
    if (!*slot) {
        *slot = new VirovovuPopFrame(type, this);
        // Connected only at creation, so one choice in a panel reaches onClickpopBtn() once.
        connect(*slot, &VirovovuPopFrame::signal_popBtnClick, this, &VirovovuFrame::onClickpopBtn);
    }
    return *slot;
}

// sender() is the clicked button. If the cast fails, onButtonClicked() gets null and just hides
// the panels.
void VirovovuFrame::onClickBtn(bool)
{
    onButtonClicked(dynamic_cast<VirovovuButton *>(sender()));
}

// Checks one button and clears the rest. Qt ignores setChecked() on buttons that aren't checkable,
// so undo, redo and image are unaffected.
void VirovovuFrame::checkOnly(const QString &name)
{
    for (VirovovuButton *b : qAsConst(buttons_))
        b->setChecked(b->objectName() == name);
}

// Carries out a tool choice. With quiet set, the tool is applied to the room again, but no panel
// opens, no click is tracked, and image, eraser, undo and redo do nothing to the room or context.
void VirovovuFrame::onButtonClicked(VirovovuButton *btn, bool quiet)
{
    hidePopFrames();
    if (!btn)
        return;
    fetchRoom();
    const QString name = btn->objectName();
    // The eraser isn't remembered, so clearing the page can return to the tool used before it.
    if (name != QLatin1String("smartEraserButton"))
        lastToolButton_ = btn;
    // Must come before the tool is applied: entering or leaving the document switches the mode,
    // and the branches below then set the pen type for the chosen tool.
    setDocMode(name == QLatin1String("docButton"));
    if (btn->isCheckable()) {
        // Qt has already toggled the clicked button, so a second click on the active tool would
        // leave it unchecked; this checks it again.
        checkOnly(name);
    } else if (VirovovuButton *doc = button(QStringLiteral("docButton")); doc && doc->isChecked()) {
        // Image, undo and redo can't be checked themselves. As they have just ended document mode,
        // the mark moves from the document to select; with another tool checked, it stays there.
        doc->setChecked(false);
        if (VirovovuButton *select = button(QStringLiteral("selectButton")))
            select->setChecked(true);
    }
    if (name == QLatin1String("selectButton")) {
        if (room_)
            room_->setPenType(Virovovu::PenTypeSelect);
        if (!quiet)
            track(QStringLiteral("PC_SelectButton_Click"));
    } else if (name == QLatin1String("laserButton")) {
        if (room_)
            room_->setPenType(Virovovu::PenTypeLaser);
        if (!quiet)
            track(QStringLiteral("PC_LaserButton_Click"));
    } else if (name == QLatin1String("penButton") || name == QLatin1String("textButton")) {
        VirovovuPopFrame *panel = ensurePanel(name == QLatin1String("penButton") ? VirovovuPopFrame::PenPanel
                                                                                 : VirovovuPopFrame::TextPanel);
        // Applies the panel's remembered tool as if it had just been picked: "popRectButton" sets
        // pen type 6, and "popTextButton_2" sets the text tool with font size 24.
        onClickpopBtn(panel->currentTool());
        if (!quiet) {
            // Both panels write to the room's single pen colour, so changing between pen and text
            // has to send the colour of the panel now in use.
            onClickpopBtn(panel->currentColor());
            showPopFrame(btn, panel);
        }
    } else if (!quiet && name == QLatin1String("imageButton")) {
        if (isExperienceLesson())
            onInsertImage();
        else
            showPopFrame(btn, ensurePanel(VirovovuPopFrame::InsertPanel));
    } else if (!quiet && name == QLatin1String("smartEraserButton")) {
        // A student gets the eraser at once; others get the panel, where clearing the page is a
        // further choice.
        if (currentUserIsStudent()) {
            onClickpopBtn(QStringLiteral("smartEraserButton"));
        } else {
            VirovovuPopFrame *panel = ensurePanel(VirovovuPopFrame::EraserPanel);
            onClickpopBtn(panel->currentTool());
            showPopFrame(btn, panel);
        }
    } else if (!quiet && context_ && name == QLatin1String("undoButton")) {
        context_->setCmdType(Virovovu::CmdUndo);
        track(QStringLiteral("PC_UndoButton_Click"));
    } else if (!quiet && context_ && name == QLatin1String("redoButton")) {
        context_->setCmdType(Virovovu::CmdRedo);
        track(QStringLiteral("PC_RedoButton_Click"));
    }
    // This and the report below run for quiet calls too.
    rememberLastButton(name);
    reportKeyTipWithParams(QStringLiteral("common"), QStringLiteral("50"), QStringLiteral("virovovu"),
                           {{QStringLiteral("btn_name"), name}}, QStringLiteral("virovovu_tool_changed:") + name, 0);
}

// Switches between document and drawing. It acts only on a change of drawingMode_, so repeated
// calls emit nothing. Entering the document also sets its pen type; leaving sets none, as the tool
// chosen next does that.
void VirovovuFrame::setDocMode(bool doc)
{
    if (doc && drawingMode_) {
        emit signal_switchVirovovuMode(false);
        drawingMode_ = false;
        if (room_)
            room_->setPenType(Virovovu::PenTypeDoc);
        track(QStringLiteral("PC_DocButton_Click"));
    } else if (!doc && !drawingMode_) {
        emit signal_switchVirovovuMode(true);
        drawingMode_ = true;
    }
}

// Undo and redo are single actions, not tools, so they never become the last button.
void VirovovuFrame::rememberLastButton(const QString &name)
{
    if (name != QLatin1String("undoButton") && name != QLatin1String("redoButton"))
        lastButtonName_ = name;
}

// Applies a panel choice by its name. The tables are searched in turn, then the fixed names are
// compared; a name found nowhere changes nothing but is still reported.
void VirovovuFrame::onClickpopBtn(QString objectname)
{
    fetchRoom();
    if (const ShapeEntry *shape = findEntry(kShapes, objectname)) {
        // The pen button shows the chosen shape, so the bar tells what will be drawn while the
        // panel is closed.
        updateButtonIcon(QStringLiteral("penButton"), QString::fromLatin1(shape->icon), QString::fromLatin1(shape->icon));
        if (room_)
            room_->setPenType(shape->penType);
    } else if (const ColorEntry *color = findEntry(kColors, objectname)) {
        if (room_)
            room_->setPenColor(QColor::fromRgba(color->value));
    } else if (const SizeEntry *width = findEntry(kWidths, objectname)) {
        if (room_)
            room_->setPenWidth(width->value);
    } else if (const SizeEntry *size = findEntry(kFontSizes, objectname)) {
        // Picking a size also selects the text tool, whereas a colour or width leaves the pen type
        // as it is.
        if (room_) {
            room_->setPenType(Virovovu::PenTypeText);
            room_->setFontSize(size->value);
        }
    } else if (objectname == QLatin1String("smartEraserButton")) {
        if (room_) {
            room_->setPenType(Virovovu::PenTypeEraser);
            room_->setPenOption(6);
        }
        trackWith(QStringLiteral("PC_CleanButton_Click"), {{QStringLiteral("clean_type"), QStringLiteral("clean_eraser")}});
    } else if (objectname == QLatin1String("clearButton")) {
        if (context_)
            context_->setCmdType(Virovovu::CmdClearPage);
        static const QStringList keepEraser = {QStringLiteral("smartEraserButton"), QStringLiteral("imageButton"),
                                               QStringLiteral("redoButton"), QStringLiteral("undoButton")};
        // Goes back to the tool used before the eraser: after pen, eraser and clear,
        // lastToolButton_ is still the pen. If image, undo or redo was last, there is no tool to
        // go back to and the eraser stays.
        if (lastToolButton_ && !keepEraser.contains(lastToolButton_->objectName()))
            applyButton(lastToolButton_);
        trackWith(QStringLiteral("PC_CleanButton_Click"), {{QStringLiteral("clean_type"), QStringLiteral("clean_screen")}});
    } else if (objectname == QLatin1String("virovovulocalinsertButton")) {
        // Returns only after the file dialog has closed; the event below is tracked whether or not
        // a picture was picked.
        onInsertImage();
        trackWith(QStringLiteral("PC_ImageButton_Click"), {{QStringLiteral("upload_type"), QStringLiteral("upload_local")}});
    } else if (objectname == QLatin1String("qrcodeuploadButton")) {
        onScanInsertImage();
        trackWith(QStringLiteral("PC_ImageButton_Click"), {{QStringLiteral("upload_type"), QStringLiteral("upload_scan")}});
    } else if (objectname == QLatin1String("screenShotButton")) {
        emit NotificationCenter::instance()->signal_takeSnapshot(QStringLiteral("dablo"));
        trackWith(QStringLiteral("PC_ImageButton_Click"),
                  {{QStringLiteral("upload_type"), QStringLiteral("upload_screenshot")}});
    } else if (objectname == QLatin1String("screenShotAndHideButton")) {
        // The request to minimise goes out before the snapshot, to keep the client's own window
        // out of the picture.
        emit NotificationCenter::instance()->signal_minimize();
        emit NotificationCenter::instance()->signal_takeSnapshot(QStringLiteral("dablo"));
        trackWith(QStringLiteral("PC_ImageButton_Click"),
                  {{QStringLiteral("upload_type"), QStringLiteral("upload_screenshot_hide")}});
    }
    reportKeyTipWithParams(QStringLiteral("common"), QStringLiteral("50"), QStringLiteral("virovovu"),
                           {{QStringLiteral("btn_name"), objectname}},
                           QStringLiteral("virovovu_tool_changed:") + objectname, 0);
}

// Gives a button another icon. The plain pen uses the ordinary image; for "icon_virovovu_line" the
// normal image is ":/icon/images/virovovu/icon_virovovu_line_pressed.png", while hover and
// disabled come from the common folder.
void VirovovuFrame::updateButtonIcon(const QString &objectName, const QString &icon, const QString &disabledIcon)
{
    VirovovuButton *target = findChild<VirovovuButton *>(objectName);
    if (!target)
        return;
    const QString normal = icon == QLatin1String("icon_virovovu_pen")
                               ? imagePath(icon)
                               : QStringLiteral(":/icon/images/virovovu/%1_pressed.png").arg(icon);
    target->setImages(normal, QStringLiteral(":/icon/images/%1_hover.png").arg(icon), imagePath(disabledIcon));
}

void VirovovuFrame::showPopFrame(VirovovuButton *btn, VirovovuPopFrame *frame)
{
    if (!btn || !frame)
        return;
    // Global coordinates are needed because the panel is placed on the screen, not inside the bar.
    // From the button's corner a vertical bar puts it 50 - 8 = 42 px right and 8 px up; a
    // horizontal bar with 32 px buttons puts it 8 px left and 31 px down.
    const QPoint g = btn->mapToGlobal(QPoint(0, 0));
    if (vertical_)
        frame->move(g.x() + kThickness - 8, g.y() - 8);
    else
        frame->move(g.x() - 8, g.y() + btn->height() - 1);
    frame->show();
    emit NotificationCenter::instance()->signal_showPopWindow(frame, true);
}

void VirovovuFrame::hidePopFrames()
{
    for (VirovovuPopFrame *panel : {penPanel_, eraserPanel_, textPanel_}) {
        if (panel)
            panel->hide();
    }
}

void VirovovuFrame::showEvent(QShowEvent *event)
{
    FrameBase::showEvent(event);
    // The timer lets the show finish before a tool is chosen. A teacher's bar recovers through
    // enableUserOperate() instead.
    if (!currentUserIsTeacher())
        QTimer::singleShot(1, this, &VirovovuFrame::onFirstCall);
}

void VirovovuFrame::onFirstCall()
{
    // The first show after initLayout() or reset() picks the default tool; later shows leave the
    // user's choice alone unless the document was active.
    if (needRecover_) {
        onRecoverCall();
        needRecover_ = false;
    } else if (!drawingMode_) {
        // Pretends that drawing was active, so setDocMode() sees a change and announces the
        // document mode again; otherwise the click would emit nothing.
        drawingMode_ = true;
        // Enabled for the click as the recovery is, so a disabled bar still re-enters the document.
        whileEnabled([this] { clickButton(QStringLiteral("docButton")); });
    }
}

void VirovovuFrame::clickButton(const QString &name)
{
    // A real click: a button the class has disabled (the document for a student) stays unchosen.
    if (VirovovuButton *target = button(name))
        target->click();
}

void VirovovuFrame::enableUserOperate(bool b)
{
    // Enabling is immediate, while the default tool follows 200 ms later. Disabling schedules
    // nothing.
    enable(b);
    if (b)
        QTimer::singleShot(200, this, &VirovovuFrame::onRecoverCall);
}

// Acts on the whole bar. Buttons disabled on their own, such as undo, stay disabled when the bar
// is enabled again.
void VirovovuFrame::enable(bool b)
{
    setEnabled(b);
}

// Runs fn with the bar enabled and then restores the earlier state. Buttons of a disabled bar are
// disabled too, and Qt ignores click() on those, so a tool couldn't be chosen otherwise.
template <typename Fn>
void VirovovuFrame::whileEnabled(Fn fn)
{
    const bool wasEnabled = isEnabled();
    if (!wasEnabled)
        setEnabled(true);
    fn();
    if (!wasEnabled)
        setEnabled(false);
    update();
}

void VirovovuFrame::onRecoverCall()
{
    // This runs from timers, so the user may have left the class in the meantime.
    if (!context() || !context()->getCurrentClass()) {
        qDebug() << "VirovovuFrame::onRecoverCall:already leave room";
        return;
    }
    // Only the first recovery sets the default colour; later ones keep what the user has picked,
    // until reset().
    if (!colorSet_)
        setVirovovuColor(colorFromName(profileValue("ui.virovovu.defaultColor", "red")));
    const QString mode = profileValue("ui.virovovu.defaultMode", "virovovu");
    whileEnabled([this, mode] {
        // The document is chosen when the profile asks for it or setDocEnabled() has allowed it;
        // otherwise the pen. If the document button is disabled, the click does nothing.
        if (mode == QLatin1String("document") || docAllowed_) {
            if (docAllowed_)
                setDocMode(true);
            clickButton(QStringLiteral("docButton"));
        } else {
            applyButton(button(QStringLiteral("penButton")));
        }
    });
}

// Gives the pen panel, the text panel and the room the same colour, creating the panels if needed,
// so both tools start alike.
void VirovovuFrame::setVirovovuColor(QRgb color)
{
    if (!penPanel_) {
        ensurePanel(VirovovuPopFrame::PenPanel);
        connect(penPanel_, &VirovovuPopFrame::signal_hide, this, &VirovovuFrame::slot_popPenFrameHide);
    }
    penPanel_->selectColorByValue(color);
    if (!textPanel_) {
        ensurePanel(VirovovuPopFrame::TextPanel);
        connect(textPanel_, &VirovovuPopFrame::signal_hide, this, &VirovovuFrame::slot_popTextFrameHide);
    }
    textPanel_->selectColorByValue(color);
    fetchRoom();
    if (room_)
        room_->setPenColor(QColor(color));
    colorSet_ = true;
}

// Points the bar at another document. With an unknown id context_ becomes null, and undo, redo and
// delete do nothing until the next valid one.
void VirovovuFrame::virovovuContextIdChanged(QString contextid)
{
    fetchRoom();
    context_ = room_ ? room_->contextByDocId(contextid) : nullptr;
    if (!context_)
        return;
    VirovovuButton *redo = button(QStringLiteral("redoButton"));
    VirovovuButton *undo = button(QStringLiteral("undoButton"));
    if (redo) {
        // The current state is read once here, and the signal keeps it up to date afterwards.
        redo->setEnabled(context_->canDo(Virovovu::CmdRedo));
        // Removes the connection from an earlier visit to this document; without it each return
        // would add another one.
        disconnect(context_, &VirovovuContext::signals_RedoStateChanged, redo, nullptr);
        connect(context_, &VirovovuContext::signals_RedoStateChanged, redo, &QWidget::setEnabled);
    }
    if (undo) {
        undo->setEnabled(context_->canDo(Virovovu::CmdUndo));
        disconnect(context_, &VirovovuContext::signals_UndoStateChanged, undo, nullptr);
        connect(context_, &VirovovuContext::signals_UndoStateChanged, undo, &QWidget::setEnabled);
    }
    disconnect(context_, &VirovovuContext::signals_EnterTextEdit, this, nullptr);
    connect(context_, &VirovovuContext::signals_EnterTextEdit, this, &VirovovuFrame::onRoomEnteredTextEdit);
}

// Text editing began on the board itself, not through the bar, so the bar catches up: it checks
// the text button and marks the size in use.
void VirovovuFrame::onRoomEnteredTextEdit()
{
    hidePopFrames();
    checkOnly(QStringLiteral("textButton"));
    VirovovuPopFrame *panel = ensurePanel(VirovovuPopFrame::TextPanel);
    fetchRoom();
    const int size = room_ ? room_->getFontSize() : 0;
    // The reverse of kFontSizes: 24 selects "popTextButton_2". Other values, including 0 when
    // there is no room, fall to the largest size.
    panel->selectTool(size == 15   ? QStringLiteral("popTextButton_1")
                      : size == 24 ? QStringLiteral("popTextButton_2")
                      : size == 30 ? QStringLiteral("popTextButton_3")
                                   : QStringLiteral("popTextButton_4"));
}

void VirovovuFrame::onDeleteSelected()
{
    if (context_)
        context_->setCmdType(Virovovu::CmdDeleteSelection);
}

// Finds the context of the document the whiteboard panel shows now. The result can be null, and
// callers test it before inserting.
VirovovuContext *VirovovuFrame::panelContext()
{
    fetchRoom();
    MainViewsCenter *views = MainViewsCenter::instance();
    ClassBoard *board = views ? views->classBoard() : nullptr;
    auto *panel = board ? qobject_cast<WhiteBoardPanel *>(board->getWhiteBoardPanel()) : nullptr;
    if (panel && room_)
        return room_->contextByDocId(panel->currentDocId());
    // Without a board in the views: the bar's own context follows the panel's current document
    // (onVirovovuCurrentDocIdChanged), so it is that document's.
    return context_;
}

// Puts a picture on the page and chooses the select tool, so it can be moved right away. The
// context must not be null. upload is true for local files and false for an address that is
// already remote.
void VirovovuFrame::insertInto(VirovovuContext *context, const QString &path, bool upload)
{
    // animateClick() only presses the button now; the click itself follows 10 ms later, after
    // insertImage() has been called.
    if (VirovovuButton *select = button(QStringLiteral("selectButton")))
        select->animateClick(10);
    context->insertImage(path, upload);
}

// Asks for a picture file and inserts it. exec() runs its own event loop, so the document may
// change and the bar itself may be deleted before it returns; the code after it allows for both.
void VirovovuFrame::onInsertImage()
{
    VirovovuContext *target = panelContext();
    if (!target)
        return;
    qDebug() << "VirovovuFrame::onInsertImage";
    ClientContext *ctx = ClientContext::instance();
    QString dir = ctx->getRuntimeValue(QStringLiteral("lastImageDirectory"));
    // An empty path or a folder that no longer exists falls back to the desktop.
    if (!QFileInfo(dir).isDir())
        dir = StandardPath::getDesktopPath();
    UISettings *ui = UISettings::instance();
    fileDialog_ = new QFileDialog(nullptr, ui->getString(QStringLiteral("openImage")), dir,
                                  QStringLiteral("Images (*.png *.jpg)"));
    // ReadOnly keeps the user from renaming, deleting or creating files in the dialog.
    fileDialog_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    fileDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog_->setFileMode(QFileDialog::ExistingFile);
    if (ctx->getLanguage() == QLatin1String("ch")) {
        fileDialog_->setLabelText(QFileDialog::LookIn, ui->getString(QStringLiteral("lookIn")));
        fileDialog_->setLabelText(QFileDialog::FileName, ui->getString(QStringLiteral("fileName")));
        fileDialog_->setLabelText(QFileDialog::FileType, ui->getString(QStringLiteral("fileType")));
        fileDialog_->setLabelText(QFileDialog::Accept, ui->getString(QStringLiteral("open")));
        fileDialog_->setLabelText(QFileDialog::Reject, ui->getString(QStringLiteral("cancel")));
    }
    MainWindow *main = MainWindow::instance();
    if (main)
        main->setModalDialog(fileDialog_);
    // Both pointers turn null if their object is deleted while exec() runs. The main window's
    // modal entry is cleared either way, before the test on self.
    QPointer<QFileDialog> dialog(fileDialog_);
    const QPointer<VirovovuFrame> self(this);
    QString file;
    if (fileDialog_->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        file = dialog->selectedFiles().first();
    if (main)
        main->setModalDialog(nullptr);
    // The bar deleted while the picture was asked took its dialog with it: nothing is inserted.
    if (!self)
        return;
    delete dialog.data();
    // Cleared so that neither setVisible() nor the destructor touches the deleted dialog.
    fileDialog_ = nullptr;
    const QFileInfo info(file);
    // A cancelled dialog leaves file empty and ends here.
    if (file.isEmpty() || !info.isFile()) {
        qDebug().noquote() << "VirovovuFrame::onInsertImage:nothing to insert:" + file;
        return;
    }
    const QString folder = info.absolutePath();
    // The folder is saved only when it differs from the one the dialog started in.
    if (QDir(folder) != QDir(dir)) {
        ctx->setRuntimeValue(QStringLiteral("lastImageDirectory"), folder);
        ctx->saveLocalData();
    }
    // The bar's document may have changed while the dialog was open.
    if (VirovovuContext *now = panelContext())
        insertInto(now, info.absoluteFilePath(), true);
}

void VirovovuFrame::onScanInsertImage()
{
    emit NotificationCenter::instance()->signal_scanuploadshot(QStringLiteral("dablo"));
}

void VirovovuFrame::onInsertImageWithRemoteSource(QString fileUrl)
{
    VirovovuContext *target = panelContext();
    if (!target)
        return;
    // The address comes from the upload server: escaped, so it cannot split or forge a line.
    qDebug().noquote() << "VirovovuFrame::onInsertImageWithRemoteSource:" << loggedMessage(fileUrl);
    if (!fileUrl.isEmpty())
        insertInto(target, fileUrl, false);
}

void VirovovuFrame::slot_insertImageFromScreenShot(const QString &filePath)
{
    VirovovuContext *target = panelContext();
    if (!target)
        return;
    qDebug().noquote() << "VirovovuFrame::slot_insertImageFromScreenShot:" + filePath;
    if (!filePath.isEmpty())
        insertInto(target, filePath, true);
}

// Like the other name getters below, this creates its panel if needed and so answers with the
// panel's own default. The names fit setPen() and setText().
QString VirovovuFrame::penColorName()
{
    return ensurePanel(VirovovuPopFrame::PenPanel)->currentColor();
}

QString VirovovuFrame::penShapeName()
{
    return ensurePanel(VirovovuPopFrame::PenPanel)->currentCheckedTool();
}

QString VirovovuFrame::penWidthName()
{
    return ensurePanel(VirovovuPopFrame::PenPanel)->currentWidth();
}

QString VirovovuFrame::textColorName()
{
    return ensurePanel(VirovovuPopFrame::TextPanel)->currentColor();
}

QString VirovovuFrame::textSizeName()
{
    return ensurePanel(VirovovuPopFrame::TextPanel)->currentCheckedTool();
}

void VirovovuFrame::setPen(const QString &colorName, const QString &shapeName, const QString &widthName)
{
    qDebug().noquote() << "VirovovuFrame::setPen:" << colorName << shapeName << widthName;
    VirovovuPopFrame *panel = ensurePanel(VirovovuPopFrame::PenPanel);
    panel->selectColorByName(colorName);
    panel->selectTool(shapeName);
    // Besides marking the shape in the panel, this applies it to the room and changes the icon of
    // the pen button.
    onClickpopBtn(shapeName);
    panel->selectWidth(widthName);
}

void VirovovuFrame::setText(const QString &colorName, const QString &sizeName)
{
    qDebug().noquote() << "VirovovuFrame::setText:" << colorName << sizeName;
    VirovovuPopFrame *panel = ensurePanel(VirovovuPopFrame::TextPanel);
    panel->selectColorByName(colorName);
    panel->selectTool(sizeName);
}

// Calls the handler directly, so it works even on a disabled button, unlike clickButton().
void VirovovuFrame::clickButtonByName(const QString &name)
{
    if (auto *target = findChild<VirovovuButton *>(name))
        onButtonClicked(target);
}

void VirovovuFrame::selectDoc()
{
    clickButtonByName(QStringLiteral("docButton"));
}

void VirovovuFrame::slot_popPenFrameHide()
{
    // reset() clears the pointer at once, but the old panel lives on until the event loop deletes
    // it and may still signal. Without this test the getters below would create a new panel just
    // to report it.
    if (!penPanel_)
        return;
    // Sent when the panel closes, so it carries the final choice: width "popRudeButton_2" goes out
    // as "normal".
    trackWith(QStringLiteral("PC_BrushButton_Click"), {{QStringLiteral("shape"), reportNameOf(kShapes, penShapeName())},
                                                       {QStringLiteral("thickness"), reportNameOf(kWidths, penWidthName())},
                                                       {QStringLiteral("color"), reportNameOf(kColors, penColorName())}});
}

void VirovovuFrame::slot_popTextFrameHide()
{
    if (!textPanel_)
        return;
    trackWith(QStringLiteral("PC_PopTextButton_Click"),
              {{QStringLiteral("size"), reportNameOf(kFontSizes, textSizeName())},
               {QStringLiteral("color"), reportNameOf(kColors, textColorName())}});
}

// Goes through the queued signal, so the mark changes after this call has returned.
void VirovovuFrame::setDocChecked(bool b)
{
    qDebug() << "VirovovuFrame::setDocChecked" << b;
    emit signal_setBtnChecked(QStringLiteral("docButton"), b);
}

void VirovovuFrame::setPenChecked(bool b)
{
    qDebug() << "VirovovuFrame::setPenChecked" << b;
    emit signal_setBtnChecked(QStringLiteral("penButton"), b);
}

// Changes check marks only. setChecked() emits no clicked signal, so neither the mode nor the
// room's tool changes here. Checking one button clears the others; unchecking leaves them alone.
void VirovovuFrame::slot_setBtnChecked(QString name, bool checked)
{
    for (VirovovuButton *b : qAsConst(buttons_)) {
        if (b->objectName() == name) {
            b->setChecked(checked);
            // Checking the pen from outside also returns its icon and its panel to the plain pen
            // shape.
            if (checked && name == QLatin1String("penButton")) {
                updateButtonIcon(name, QStringLiteral("icon_virovovu_pen"), QStringLiteral("icon_virovovu_pen"));
                if (penPanel_)
                    penPanel_->selectTool(QStringLiteral("popPenButton"));
            }
            rememberLastButton(name);
        } else if (checked && b->isChecked()) {
            b->setChecked(false);
        }
    }
}

void VirovovuFrame::setButtonEnabled(const QString &name, bool b)
{
    if (VirovovuButton *target = button(name))
        target->setEnabled(b);
}

// Besides the button, this records whether recovery may choose the document, and it sets the mode
// flag without emitting signal_switchVirovovuMode. After setDocEnabled(true) the bar counts as
// being in the document, so the next drawing tool announces the switch.
void VirovovuFrame::setDocEnabled(bool b)
{
    setButtonEnabled(QStringLiteral("docButton"), b);
    docAllowed_ = b;
    drawingMode_ = !b;
}

// Covers the tools other than the document button. Enabling them also leaves document mode, while
// disabling keeps the current mode.
void VirovovuFrame::setToolsEnabled(bool b)
{
    for (const char *name : {"selectButton", "laserButton", "penButton", "imageButton", "textButton",
                             "smartEraserButton", "undoButton", "redoButton"}) {
        setButtonEnabled(QString::fromLatin1(name), b);
        if (b && QLatin1String(name) == QLatin1String("penButton"))
            setDocMode(false);
    }
}

void VirovovuFrame::mousePressEvent(QMouseEvent *event)
{
    if (floating_ && event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Kept in the bar's own coordinates, the reference point for the whole drag.
        pressPosition_ = event->pos();
    }
    FrameBase::mousePressEvent(event);
}

void VirovovuFrame::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    FrameBase::mouseReleaseEvent(event);
}

void VirovovuFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (floating_ && dragging_) {
        // With the bar at (100, 200), pressed at (10, 10) and the mouse now at (15, 12), the
        // target is (105, 202). Once the bar has moved, the mouse is over the pressed point again.
        const QPoint target = pos() + (event->pos() - pressPosition_);
        int x = target.x();
        int y = target.y();
        if (fitRectInScreen(x, y, geometry()))
            move(x, y);
    }
    FrameBase::mouseMoveEvent(event);
}

// Hiding the bar also closes what it had opened. Rejecting the dialog ends the exec() in
// onInsertImage(), which then finds no file and inserts nothing.
void VirovovuFrame::setVisible(bool visible)
{
    if (!visible) {
        hidePopFrames();
        if (fileDialog_)
            fileDialog_->reject();
    }
    FrameBase::setVisible(visible);
}

void VirovovuFrame::closeEvent(QCloseEvent *event)
{
    qDebug() << "VirovovuFrame::closeEvent";
    // Refuses a close request from the window system; accepting it would delete the bar, as
    // WA_DeleteOnClose is set.
    event->ignore();
}

// Drops the panels with their remembered choices but keeps the buttons and the layout. The next
// recovery then starts from the default colour and tool.
void VirovovuFrame::reset()
{
    hidePopFrames();
    // deleteLater() is used because a panel may be in the middle of sending a signal. The pointers
    // are cleared at once, so ensurePanel() builds new panels.
    for (VirovovuPopFrame **panel : {&penPanel_, &textPanel_, &eraserPanel_, &insertPanel_}) {
        if (*panel)
            (*panel)->deleteLater();
        *panel = nullptr;
    }
    needRecover_ = true;
    colorSet_ = false;
}
