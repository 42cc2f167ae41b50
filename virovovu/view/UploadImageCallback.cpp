#include "view/UploadImageCallback.h"

#include "interface/VirovovuLog.h"
#include "view/VirovovuArea.h"

UploadImageCallback::UploadImageCallback(QPointer<VirovovuArea> view, int pictureId)
    : m_view(view), m_pictureId(pictureId)
{
}

UploadImageCallback::~UploadImageCallback() = default;

bool UploadImageCallback::QueryInterface(int iid, void **out)
{
    // A null out has nowhere to take the interface: refused rather than written through.
    if (iid != Virovovu::IID_RoomUploadImageCallback || !out)
        return false;
    *out = static_cast<Virovovu::IRoomUploadImageCallback *>(this);
    return true;
}

long UploadImageCallback::AddRef()
{
    return ++m_refCount;
}

long UploadImageCallback::Release()
{
    if (m_refCount < 0)
        return m_refCount;
    if (--m_refCount > 0)
        return m_refCount;
    // A release at count 0 ends the object too: with no reference left nobody else holds it.
    delete this;
    return -1;
}

void UploadImageCallback::done(bool ok, const QString &errorMsg, const QString &url)
{
    if (!ok)
        VLOG("errorMsg : %s", VTEXT(errorMsg));
    if (m_view)
        m_view->onImageUploaded(ok, m_pictureId, url);
}
