#pragma once
// Keeps the ordered list of the floating seats of the class and, while automatic arrangement is
// on, tiles their windows over the stage (the class board's "sliderFrame") in the cells of a
// fixed table for 1 to 16 seats. Students follow the teacher's order and flag.
#include "view/previewframe/FloatPreviewFrame.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QFrame;

struct FloatSeatInfo
{
    QString id;
    bool isHere = false;
    QPointer<FloatPreviewFrame> frame;

    bool operator==(const FloatSeatInfo &other) const { return id == other.id; }
};

class FloatPreviewAutoAdjustMgr : public QObject
{
    Q_OBJECT
public:
    // Created on first use, deleted at process exit. Main thread only.
    static FloatPreviewAutoAdjustMgr *instance();

    // The cells for n seats on a stage of width by height, in stage coordinates; empty for a
    // count without a table.
    static QList<QRect> cellsFor(int n, int width, int height);

    bool isAutoAdjustOn() const { return m_isAutoAdjustOn; }
    void setIsAutoAdjustOn(bool on);
    void setModeFlag(bool on) { m_isAutoAdjustOn = on; }
    void resetFloatSeatsInfo(const QString &seatIds, bool adjust);
    void addFloatSeatInfo(const QString &id, bool isHere, FloatPreviewFrame *frame, bool needAdjust);
    void removeFloatSeatInfo(FloatPreviewFrame *frame);
    void removeFloatSeatInfo(const QString &id);
    void adjustFloatSeatPos(FloatPreviewFrame::enPosType type);
    void autoAdjust(FloatPreviewFrame::enPosType type);
    void adjustFloatSetPosForFreeMode(FloatPreviewFrame::enPosType type);
    void refreshLayouts();
    void clearFloatSeats() { m_previewList.clear(); }
    void emitAllGeometries();
    QFrame *getSliderFrame() const;
    int hereSeatCount() const;
    QList<FloatSeatInfo> seats() const { return m_previewList; }
    // A stage used instead of the class board's, for hosts that show floating seats without one.
    void setStageOverride(QFrame *stage) { m_stageOverride = stage; }

private:
    FloatPreviewAutoAdjustMgr();
    void buildTables(int upTo);
    void arrange(FloatPreviewFrame::enPosType type, bool activate);

    bool m_isAutoAdjustOn = false;
    QList<FloatSeatInfo> m_previewList;
    QMap<int, QList<QRect>> m_posLists;
    int m_sliderWidth = 0;
    int m_sliderHeight = 0;
    QPointer<QFrame> m_stageOverride;
};
