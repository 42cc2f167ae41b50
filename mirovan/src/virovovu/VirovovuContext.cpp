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

VirovovuContext::VirovovuContext(const QString &docId, VirovovuRoom *room, Virovovu::IArea *area)
    : docId_(docId)
    , teacherArea_(room && room->isTeacher())
    , area_(area)
    , room_(room)
{
    callback_ = new VirovovuAreaCallBack(this);
    callback_->AddRef();
}

VirovovuContext::~VirovovuContext()
{
    // The library keeps no reference of its own on the callback: the area ends before the
    // callback's last reference goes.
    if (initialized_ || area_)
        closeArea();
    if (callback_)
        callback_->Release();
    callback_ = nullptr;
}

void VirovovuContext::InitArea()
{
    if (!hostFrame_) {
        hostFrame_ = new QFrame;
        hostFrame_->setAttribute(Qt::WA_TranslucentBackground);
        hostFrame_->hide();
    }
    if (!area_)
        return;
    if (initialized_) {
        area_->attachSmartPen();
        area_->smartpenReconnect();
        return;
    }
    area_->init(callback_, docId_, room_ ? room_->room() : nullptr, hostFrame_);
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
    hostFrame_->show();
    if (area_)
        area_->showArea();
}

void VirovovuContext::setDrawArea(int x, int y, int w, int h)
{
    if (!hostFrame_ || !hostFrame_->parentWidget() || !area_ || w < 1 || h < 1)
        return;
    QWidget *parent = hostFrame_->parentWidget();
    hostFrame_->resize(parent->size());
    area_->setPDrawArea(x, y, w, h);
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
        hostFrame_->deleteLater();
        hostFrame_ = nullptr;
    }
    if (initialized_ && area_ && teacherArea_)
        area_->destroyAllPages();
    if (area_) {
        area_->uninit();
        area_->Release();
        area_ = nullptr;
    }
    initialized_ = false;
}

void VirovovuContext::showPage(int pageId)
{
    if (initialized_ && area_)
        area_->showPage(pageId);
}

void VirovovuContext::hidePage(int pageId)
{
    if (area_)
        area_->hidePage(pageId);
}

void VirovovuContext::setAreaSize(int w, int h)
{
    if (area_)
        area_->setAreaSize(w, h);
}

int VirovovuContext::setScrollOffset(int offset)
{
    return area_ ? int(area_->scrollTo(offset)) : 0;
}

int VirovovuContext::getAreaHeight()
{
    return area_ ? area_->getAreaHeight() : 0;
}

bool VirovovuContext::capture(QPixmap *out)
{
    if (!area_ || !out) {
        qDebug() << "virovovucontext::capture failed, m_pVirovovuArea or outPixmap is NULL";
        return false;
    }
    return area_->capture(out);
}

bool VirovovuContext::haveStoke()
{
    if (!area_) {
        qDebug() << "virovovucontext::haveStoke failed, m_pVirovovuArea is NULL";
        return false;
    }
    return area_->haveStoke();
}

void VirovovuContext::setCmdType(int type)
{
    if (initialized_ && area_)
        area_->setCmdType(Virovovu::CmdType(type));
}

bool VirovovuContext::canDo(int type)
{
    return initialized_ && area_ && area_->canDo(Virovovu::CmdType(type));
}

void VirovovuContext::insertImage(const QString &path, bool upload)
{
    if (initialized_ && area_)
        area_->insertImage(path, upload);
}

bool VirovovuContext::smartpenReconnect()
{
    if (!initialized_ || !area_)
        return false;
    area_->smartpenReconnect();
    return true;
}

void VirovovuContext::attachSmartPen()
{
    if (area_)
        area_->attachSmartPen();
}

void VirovovuContext::setVisible(bool visible)
{
    if (initialized_ && area_ && hostFrame_)
        hostFrame_->setVisible(visible);
}

void VirovovuContext::onSmartpenConnect(const QString &devName)
{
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

void VirovovuContext::cannotWriteBeforeT8SActivate()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastActivationWarning_ != -1) {
        const qint64 diff = now - lastActivationWarning_;
        if (diff < 0 || diff <= kActivationWarningGapMs)
            return;
    }
    lastActivationWarning_ = now;
    toast(QStringLiteral("T8SActivateFailed"));
}

void VirovovuContext::onImagePasted()
{
    if (VirovovuToolBar *frame = room_ ? room_->virovovuFrame() : nullptr)
        frame->onImagePasted();
}
