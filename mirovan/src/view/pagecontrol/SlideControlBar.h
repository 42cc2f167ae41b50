#pragma once
// Common base of the document bars: binds one document adapter, never owned, and follows its
// open and end signals. The container id is the document id that the bars' signals carry.
#include <QFrame>
#include <QPointer>
#include <QString>

class QPushButton;

#include "adapter/docadapter/SlideAdapter.h"

class SlideControlBar : public QFrame
{
    Q_OBJECT
public:
    explicit SlideControlBar(const QString &containerId, QWidget *parent = nullptr);

    virtual void setSlideAdapter(SlideAdapter *adapter);
    virtual void setDisplayEnabled(bool enabled);
    virtual void showBar();
    virtual void hideBar();
    virtual void updateSlidePageIndex(int pageIndex, int stepIndex, bool sync);
    virtual void startPageCheck();
    virtual void stopPageCheck();
    virtual void resumePageCheck();
    virtual void pausePageCheck();
    virtual void setup();

    SlideAdapter *slideAdapter() const { return adapter_; }
    QString containerId() const { return containerId_; }

protected slots:
    virtual void slideOpened(bool successed) = 0;
    virtual void slideWillEnd() = 0;

protected:
    // A fixed-size child button without focus; the style sheet gives its two images.
    QPushButton *makeButton(const QString &objectName, const QSize &size, const QString &toolTip,
                            const QString &styleSheet);
    // The edition's transparent look with images from ":/icon/ry_images" (".png" files).
    static QString editionButtonStyle(const QString &icon, const QString &hoverIcon);

    QPointer<SlideAdapter> adapter_;
    QString containerId_;
};
