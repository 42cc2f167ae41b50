#pragma once
// The large group teacher's seats: the small class's seat strip in its single row of six, with
// the next-group button (">>") at its end. Seats never float and double-clicks do nothing; the
// layout is not recomputed on resize.
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"

#include <QPointer>

class LargeGroupClassNextGroupButton;

// Built on the fixed-seat strip rather than the switchable small-class one, which shows the
// teacher its layout-switch button from its first seats on: this strip's single row is forced.
class LargeGroupClassTeacherPreviewFrame : public ActorsSmall32ClassPreviewFrameFlexible
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherPreviewFrame(QWidget *parent = nullptr);

    LargeGroupClassNextGroupButton *nextGroupButton() const;

    void initLayout() override;
    void reset() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &actorId, StreamType streamType) override;
    void changeFloatToPreview(const QString &actorId, StreamType streamType) override;
    int seatSpacing() const override { return 10; }
    int extraStripWidth() const override;
    void adjustPreviewFrameSize() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

protected slots:
    void doubleClickedPreview(const PreviewFrame *frame) override;

private:
    void placeNextGroupButton();

    QPointer<LargeGroupClassNextGroupButton> m_nextGroupButton;
};
