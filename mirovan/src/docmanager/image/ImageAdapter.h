#pragma once
// A local picture (type 3) shown whole, centred and upright (the picture's own orientation is
// applied), rescaled from the decoded picture whenever the layout changes.
#include "adapter/docadapter/SlideAdapter.h"

#include <QImage>
#include <QPointer>

class QLabel;

class ImageAdapter : public SlideAdapter
{
public:
    ImageAdapter(const QString &docId, QWidget *container);
    ~ImageAdapter() override;

    bool openPresentation(const QString &path) override;
    QWidget *widget() override;
    void updateLayout(bool) override;
    void show() override;
    void hide() override;
    void refresh() override {}
    int getDocType() const override { return 3; }

    QImage image() const { return image_; }

private:
    QPointer<QLabel> label_;
    QImage image_;
};
