/*
 * Connects one library area with the Qt frame it draws in and with the user messages its events
 * cause. Calls go down from VirovovuContext to the area after a check that it still exists; events
 * come back through VirovovuAreaCallBack, which forwards them while its context lives. InitArea
 * hands the frame and the callback to the library, attachTo puts the frame on screen, and
 * setDrawArea places the page in it. closeArea ends all this and leaves the area pointer null,
 * after which the relays do nothing or return 0 or false.
 */
#include "virovovu/VirovovuContext.h"

#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "virovovu/VirovovuRoom.h"
#include "virovovu/VirovovuToolBar.h"

#include <QDateTime>
#include <QDebug>
#include <QPixmap>

namespace {

constexpr int kToastMs = 3000;
constexpr qint64 kActivationWarningGapMs = 5000;

// Takes either a text key or a finished text. Messages with a device name are resolved through
// uiText first, because their placeholder has to be filled before they are shown.
void toast(const QString &keyOrText)
{
    showToast(AutoCloseToast, keyOrText, kToastMs);
}

QString uiText(const QString &key)
{
    return UISettings::instance()->getString(key);
}

} // namespace

VirovovuAreaCallBack::VirovovuAreaCallBack(VirovovuContext *context)
    : context_(context)
{
}

// Unlike the room callbacks, this one checks the id and clears out for an unknown one. It adds no
// reference, so a caller that keeps the pointer has to call AddRef itself.
bool VirovovuAreaCallBack::QueryInterface(int iid, void **out)
{
    if (!out)
        return false;
    if (iid != Virovovu::IID_AreaCallBack) {
        *out = nullptr;
        return false;
    }
    *out = static_cast<Virovovu::IAreaCallBack *>(this);
    return true;
}

long VirovovuAreaCallBack::AddRef()
{
    return ++refs_;
}

long VirovovuAreaCallBack::Release()
{
    if (--refs_ > 0)
        return refs_;
    // After this line no member may be touched, which is why the zero is returned as a literal and
    // not read from refs_.
    delete this;
    return 0;
}

void VirovovuAreaCallBack::onRedoStateChanged(bool canRedo)
{
    if (context_)
        context_->onRedoStateChanged(canRedo);
}

void VirovovuAreaCallBack::onUndoStateChanged(bool canUndo)
{
    if (context_)
        context_->onUndoStateChanged(canUndo);
}

void VirovovuAreaCallBack::onEnterTextEdit()
{
    if (context_)
        context_->onEnterTextEdit();
}

void VirovovuAreaCallBack::onSmartpenConnect(const QString &devName)
{
    if (context_)
        context_->onSmartpenConnect(devName);
}

void VirovovuAreaCallBack::onSmartpenConnectFailed()
{
    if (context_)
        context_->onSmartpenConnectFailed();
}

void VirovovuAreaCallBack::onSmartpenDisconnect(const QString &devName)
{
    if (context_)
        context_->onSmartpenDisconnect(devName);
}

void VirovovuAreaCallBack::onT8SActivateSucceed()
{
    if (context_)
        context_->onT8SActivateSucceed();
}

void VirovovuAreaCallBack::onT8SActivateFailed()
{
    if (context_)
        context_->onT8SActivateFailed();
}

void VirovovuAreaCallBack::cannotWriteBeforeT8SActivate()
{
    if (context_)
        context_->cannotWriteBeforeT8SActivate();
}

void VirovovuAreaCallBack::onImagePasted()
{
    if (context_)
        context_->onImagePasted();
}

// Takes over the caller's reference on area and gives it back in closeArea or the destructor. The
// teacher test reads the parameter because room_ is declared, and so initialised, after
// teacherArea_. Its result is fixed here: a later change of role does not alter what closeArea
// does.
VirovovuContext::VirovovuContext(const QString &docId, VirovovuRoom *room, Virovovu::IArea *area)
    : docId_(docId)
    , teacherArea_(room && room->isTeacher())
    , m_pVirovovuArea(area)
    , room_(room)
{
    callback_ = new VirovovuAreaCallBack(this);
    // Raises the count from 0 to 1. This reference belongs to the context, and the Release in the
    // destructor brings it back to 0 and deletes the callback.
    callback_->AddRef();
}

VirovovuContext::~VirovovuContext()
{
    // The library keeps no reference of its own on the callback: the area ends before the
    // callback's last reference goes. An area never initialised is only released: its uninit
    // would switch the smart pen off for the areas still shown.
    if (initialized_)
        closeArea();
    if (callback_)
        callback_->Release();
    callback_ = nullptr;
    // Reached with an area only when it was never initialised, since closeArea has already
    // released it and cleared the pointer otherwise.
    if (m_pVirovovuArea)
        m_pVirovovuArea->Release();
    m_pVirovovuArea = nullptr;
}

void VirovovuContext::InitArea()
{
    // The frame is made even when there is no area, because attachTo uses hostFrame_ without a
    // check right after this call. It starts hidden and without a parent, so it does not appear as
    // a window of its own.
    if (!hostFrame_) {
        hostFrame_ = new QFrame;
        hostFrame_->setAttribute(Qt::WA_TranslucentBackground);
        hostFrame_->hide();
    }
    if (!m_pVirovovuArea)
        return;
    // The library's init runs once per area; a repeated call, such as a second attachTo, only
    // brings the smart pen back to this area.
    if (initialized_) {
        m_pVirovovuArea->attachSmartPen();
        // The library's reconnect reports no result, so there is no failure to log here.
        m_pVirovovuArea->smartpenReconnect();
        return;
    }
    m_pVirovovuArea->init(callback_, docId_, room_ ? room_->room() : nullptr, hostFrame_);
    initialized_ = true;
}

void VirovovuContext::attachTo(QWidget *parent)
{
    if (!parent) {
        if (hostFrame_)
            hostFrame_->hide();
        return;
    }
    InitArea();
    if (hostFrame_->parentWidget() != parent)
        hostFrame_->setParent(parent);
    // Has to follow setParent, which hides a widget when it gives it a new parent.
    hostFrame_->show();
    if (m_pVirovovuArea)
        m_pVirovovuArea->showArea();
}

// Sizes the frame to the whole parent and gives the library the page as a rectangle inside it.
// With a parent of 1280 by 720 and the arguments 160, 0, 960, 720, the frame becomes 1280 by 720
// and the page takes the middle 960 columns. Before attachTo the frame has no parent, and the call
// is ignored, as it is for an empty rectangle.
void VirovovuContext::setDrawArea(int x, int y, int w, int h)
{
    if (!hostFrame_ || !hostFrame_->parentWidget() || !m_pVirovovuArea || w < 1 || h < 1)
        return;
    QWidget *parent = hostFrame_->parentWidget();
    hostFrame_->resize(parent->size());
    m_pVirovovuArea->setPDrawArea(x, y, w, h);
    qInfo().noquote() << QStringLiteral("\nVirovovuContext whiteBoardPanel x,y,w,h %1 %2 %3 %4\n")
                             .arg(parent->x())
                             .arg(parent->y())
                             .arg(parent->width())
                             .arg(parent->height());
    qInfo().noquote()
        << QStringLiteral("VirovovuContext showArea w,h %1 %2").arg(hostFrame_->width()).arg(hostFrame_->height());
    qInfo().noquote() << QStringLiteral("VirovovuContext virovovuArea w,y,w,h %1 %2 %3 %4").arg(x).arg(y).arg(w).arg(h);
}

void VirovovuContext::closeArea()
{
    if (hostFrame_) {
        hostFrame_->hide();
        // Deletion waits for the event loop, so the frame still exists while the area is shut down
        // below.
        hostFrame_->deleteLater();
        hostFrame_ = nullptr;
    }
    // Only a teacher's area destroys its pages, and it has to do so before uninit and Release end
    // the area.
    if (initialized_ && m_pVirovovuArea && teacherArea_)
        m_pVirovovuArea->destroyAllPages();
    if (m_pVirovovuArea) {
        m_pVirovovuArea->uninit();
        m_pVirovovuArea->Release();
        m_pVirovovuArea = nullptr;
    }
    initialized_ = false;
}

void VirovovuContext::showPage(int pageId)
{
    if (initialized_ && m_pVirovovuArea)
        m_pVirovovuArea->showPage(pageId);
}

void VirovovuContext::hidePage(int pageId)
{
    if (m_pVirovovuArea)
        m_pVirovovuArea->hidePage(pageId);
}

void VirovovuContext::setAreaSize(int w, int h)
{
    if (m_pVirovovuArea)
        m_pVirovovuArea->setAreaSize(w, h);
}

// A result of 0 can mean the top position or a closed area; callers that need to know the
// difference have to ask area().
int VirovovuContext::setScrollOffset(int offset)
{
    return m_pVirovovuArea ? int(m_pVirovovuArea->scrollTo(offset)) : 0;
}

int VirovovuContext::getAreaHeight()
{
    return m_pVirovovuArea ? m_pVirovovuArea->getAreaHeight() : 0;
}

bool VirovovuContext::capture(QPixmap *out)
{
    if (!m_pVirovovuArea || !out) {
        qDebug() << "virovovucontext::capture failed, m_pVirovovuArea or outPixmap is NULL";
        return false;
    }
    return m_pVirovovuArea->capture(out);
}

bool VirovovuContext::haveStoke()
{
    if (!m_pVirovovuArea) {
        qDebug() << "virovovucontext::haveStoke failed, m_pVirovovuArea is NULL";
        return false;
    }
    return m_pVirovovuArea->haveStoke();
}

void VirovovuContext::setCmdType(int type)
{
    if (initialized_ && m_pVirovovuArea)
        m_pVirovovuArea->setCmdType(Virovovu::CmdType(type));
}

bool VirovovuContext::canDo(int type)
{
    return initialized_ && m_pVirovovuArea && m_pVirovovuArea->canDo(Virovovu::CmdType(type));
}

void VirovovuContext::insertImage(const QString &path, bool upload)
{
    if (initialized_ && m_pVirovovuArea)
        m_pVirovovuArea->insertImage(path, upload);
}

bool VirovovuContext::smartpenReconnect()
{
    if (!initialized_ || !m_pVirovovuArea)
        return false;
    // The library's reconnect reports no result: asked is taken as done.
    m_pVirovovuArea->smartpenReconnect();
    return true;
}

void VirovovuContext::attachSmartPen()
{
    if (m_pVirovovuArea)
        m_pVirovovuArea->attachSmartPen();
}

void VirovovuContext::setVisible(bool visible)
{
    if (initialized_ && m_pVirovovuArea && hostFrame_)
        hostFrame_->setVisible(visible);
}

void VirovovuContext::onSmartpenConnect(const QString &devName)
{
    // replace fills the placeholder in one pass: "Pen %1" with the device "A7" gives "Pen A7". A
    // "%1" inside the device name stays as it is, and a text without a placeholder is shown
    // unchanged.
    toast(uiText(QStringLiteral("smartpenConnected")).replace(QLatin1String("%1"), devName));
}

void VirovovuContext::onSmartpenConnectFailed()
{
    toast(QStringLiteral("smartpenConnectFailed"));
}

void VirovovuContext::onSmartpenDisconnect(const QString &devName)
{
    toast(uiText(QStringLiteral("smartpenDisconnected")).replace(QLatin1String("%1"), devName));
}

void VirovovuContext::onT8SActivateSucceed()
{
    toast(QStringLiteral("T8SActivateSucceed"));
}

void VirovovuContext::onT8SActivateFailed()
{
    toast(QStringLiteral("T8SActivateFailed"));
}

// Shows the warning at most once per gap, however often the pen is used. After a warning at 10000
// ms, calls at 12000 and 15000 stay silent and one at 15001 shows it again. A negative difference,
// as after the clock was set back, is silent too.
void VirovovuContext::cannotWriteBeforeT8SActivate()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastActivationWarning_ != -1) {
        const qint64 diff = now - lastActivationWarning_;
        if (diff < 0 || diff <= kActivationWarningGapMs)
            return;
    }
    // Stored only when a warning is really shown, so silent calls do not prolong the gap.
    lastActivationWarning_ = now;
    toast(QStringLiteral("T8SActivateFailed"));
}

void VirovovuContext::onImagePasted()
{
    if (VirovovuToolBar *frame = room_ ? room_->virovovuFrame() : nullptr)
        frame->onImagePasted();
}
