#pragma once
// The annotation surface over a slide: the slide image fitted into the control, a cross-fade
// from the previous slide, and a status line while the document is not ready. Annotations are
// measured against the rectangle the image occupies.
#include "controls/CPaintControlUI.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace tessaly {

class CImagePaintControlUI : public CPaintControlUI
{
public:
    static constexpr UINT kFadeTimer = 10;

    CImagePaintControlUI();
    LPCTSTR GetClass() const override { return L"ImagePaintControlUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintBkImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    RECT GetDrawZone() const override { return m_rcImage; }

    void setSlideImage(const QString &path, bool fade);
    void resetImage();
    void setStatus(int status, float progress);
    int status() const { return m_nStatus; }
    float progress() const { return m_fProgress; }
    QString slideImage() const { return m_image; }
    QString previousImage() const { return m_previous; }
    bool isFading() const { return m_bFade; }
    float fadeAlpha() const { return m_fAlpha; }

    // Where an image of that size lies fitted into rc.
    static RECT fitImage(int imageWidth, int imageHeight, const RECT &rc);

protected:
    bool samplesWhileDrawing() const override { return false; }

private:
    // A slide read from its file, kept while the file's path and modification time stay the same
    // (reading a full-screen slide on every paint costs more than a frame).
    struct CachedSlide
    {
        QString path;
        QDateTime modified;
        QImage image;
    };
    static const QImage &load(const QString &path, CachedSlide &cache);
    RECT paintZone() const;

    QString m_image;
    QString m_previous;
    bool m_bFade = false;
    float m_fAlpha = 0.3f;
    int m_nStatus = 0;
    float m_fProgress = 0;
    int m_iFont = -1;
    RECT m_rcImage{0, 0, 0, 0};
    CachedSlide m_slideCache;
    CachedSlide m_previousCache;
};

} // namespace tessaly
