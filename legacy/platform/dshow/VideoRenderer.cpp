// The default video renderer: accepts I420 and RGB32, draws on a child widget of its owner.
#include "dshow/Objects.h"
#include "dshow/VideoRenderer.h"

#include "win32/msg/Messages.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <libyuv.h>

namespace dshow {

VideoWindowWidget::VideoWindowWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWindowWidget::showPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void VideoWindowWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), m_picture);
}

namespace {

class VideoRenderer;

class RendererInput final : public CBaseInputPin
{
public:
    RendererInput(VideoRenderer *owner, CCritSec *lock);
    HRESULT CheckMediaType(const CMediaType *type) override
    {
        const VIDEOINFOHEADER *v = videoInfo(*type);
        if (type->majortype != MEDIATYPE_Video || !v || v->bmiHeader.biWidth <= 0 || v->bmiHeader.biHeight == 0)
            return VFW_E_TYPE_NOT_ACCEPTED;
        return type->subtype == MEDIASUBTYPE_I420 || type->subtype == MEDIASUBTYPE_RGB32 ? S_OK
                                                                                          : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample *sample) override;

private:
    VideoRenderer *m_owner;
};

class VideoRenderer final : public CBaseFilter, public IVideoWindow
{
public:
    VideoRenderer() : CBaseFilter("Video Renderer", &m_filterLock, CLSID_VideoRenderer), m_input(this, &m_filterLock) {}
    ~VideoRenderer() override
    {
        // The widget belongs to the owner's thread.
        if (QWidget *w = m_widget.data())
            QMetaObject::invokeMethod(w, "deleteLater", Qt::QueuedConnection);
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IVideoWindow)
            return GetInterface(static_cast<IVideoWindow *>(this), object);
        return CBaseFilter::NonDelegatingQueryInterface(iid, object);
    }
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_input : nullptr; }

    // The calls come from the owner window's thread, as the preview's caller is.
    HRESULT put_Owner(OAHWND owner) override
    {
        QWidget *parent = owner ? win32::widgetOf(HWND(owner)) : nullptr;
        if (owner && !parent)
            return E_INVALIDARG;
        if (!parent) {
            if (m_widget)
                m_widget->hide();
            return S_OK;
        }
        if (!m_widget) {
            m_widget = new VideoWindowWidget(parent); // owned by the owner window
            m_widget->setObjectName(QStringLiteral("VideoRendererWindow"));
        } else if (m_widget->parentWidget() != parent) {
            m_widget->setParent(parent);
        }
        return S_OK;
    }
    HRESULT put_MessageDrain(OAHWND) override { return S_OK; }
    HRESULT put_WindowStyle(LONG) override { return S_OK; }
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override
    {
        if (!m_widget)
            return E_UNEXPECTED;
        m_widget->setGeometry(left, top, std::max<LONG>(width, 0), std::max<LONG>(height, 0));
        return S_OK;
    }
    HRESULT put_Visible(LONG visible) override
    {
        if (!m_widget)
            return visible ? E_UNEXPECTED : S_OK;
        m_widget->setVisible(visible != OAFALSE);
        return S_OK;
    }

    void render(IMediaSample *sample)
    {
        const VIDEOINFOHEADER *v = videoInfo(m_input.CurrentMediaType());
        if (!v)
            return;
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        const int w = v->bmiHeader.biWidth;
        const int h = std::abs(v->bmiHeader.biHeight);
        QImage picture(w, h, QImage::Format_ARGB32);
        if (m_input.CurrentMediaType().subtype == MEDIASUBTYPE_I420) {
            if (sample->GetActualDataLength() < w * h * 3 / 2)
                return;
            const BYTE *u = data + w * h;
            const BYTE *vv = u + (w / 2) * (h / 2);
            libyuv::I420ToARGB(data, w, u, w / 2, vv, w / 2, picture.bits(), int(picture.bytesPerLine()), w, h);
        } else {
            if (sample->GetActualDataLength() < w * h * 4)
                return;
            // Bottom-up rows unless the height is negative.
            libyuv::ARGBCopy(data, w * 4, picture.bits(), int(picture.bytesPerLine()), w,
                             v->bmiHeader.biHeight > 0 ? -h : h);
        }
        QPointer<VideoWindowWidget> widget = m_widget;
        if (widget)
            QMetaObject::invokeMethod(
                widget.data(), [widget, picture] {
                    if (widget)
                        widget->showPicture(picture);
                },
                Qt::QueuedConnection);
    }

private:
    CCritSec m_filterLock;
    RendererInput m_input;
    QPointer<VideoWindowWidget> m_widget;
};

RendererInput::RendererInput(VideoRenderer *owner, CCritSec *lock)
    : CBaseInputPin("RendererInput", owner, lock, nullptr, L"Input"), m_owner(owner)
{
}

HRESULT RendererInput::Receive(IMediaSample *sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr == S_OK)
        m_owner->render(sample);
    return hr;
}

} // namespace

HRESULT createVideoRenderer(REFIID iid, void **object)
{
    auto *r = new VideoRenderer;
    r->AddRef();
    const HRESULT hr = r->QueryInterface(iid, object);
    r->Release();
    return hr;
}

} // namespace dshow
