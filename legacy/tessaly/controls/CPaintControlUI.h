#pragma once
// The annotation surface: free-hand strokes, four shapes, text notes and an eraser for the own
// objects, over the ordered objects of the page shown, each drawn scaled from the zone it was
// drawn in. Finished strokes, erased objects and text-tool clicks go to the window as
// notifications; the window sends them to the room and later replaces the object list.
#include "controls/PaintTables.h"

#include "duilib/UIControl.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace tessaly {

class DrawingPool;

// The record a "texttool" notification carries (the receiver frees it).
struct TextToolClick
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    RECT control{0, 0, 0, 0};
};

class CPaintControlUI : public DuiLib::CControlUI
{
public:
    static constexpr UINT kSampleTimer = 100;

    CPaintControlUI();
    ~CPaintControlUI() override;
    LPCTSTR GetClass() const override { return L"PaintControlUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintText(HDC hDC) override;
    // Where objects are drawn and zone sizes measured.
    virtual RECT GetDrawZone() const { return m_rcItem; }

    void setTool(int tool);
    int tool() const { return m_tool; }
    void setShapeKind(int kind) { m_shapeKind = std::uint8_t(kind); }
    bool isDrawing() const { return m_bDrawing; }
    // Copies of the usable objects, sorted by object id (stable).
    void setPaintObjects(const std::vector<const PaintObject *> &objects);
    void clearPaintObjects();
    std::vector<PaintObject> paintObjects() const;
    const PaintStroke &currentStroke() const { return m_current; }
    const POINT *corners() const { return m_corners; }
    // For tests: draw with the plain line fallback, as when GDI+ did not start.
    void setGdiplusFailed(bool failed) { m_gdiplusStatus = failed ? 1 : 0; }

protected:
    void paintObjectsIn(HDC hDC, const RECT &zone);
    // Whether a pen stroke begun by a button press samples the cursor every millisecond.
    virtual bool samplesWhileDrawing() const { return true; }
    // The pen or shape drag ends here (the image surface ends it at the image's edge).
    void endDrawing();

private:
    void beginStroke(std::uint8_t kind, POINT pt, bool withPoint);
    void addPoint(POINT pt);
    void finishFreehand();
    void finishShape();
    void emptyCurrent();
    void invalidateCurrent();
    bool eraserHit(POINT pt);
    void drawStroke(HDC hDC, const PaintStroke &stroke, const PaintPen &pen, DWORD colour, const RECT &zone);
    void drawNote(HDC hDC, const TextNote &note, DWORD highlight, const RECT &zone);
    void drawCorners(HDC hDC, const PaintPen &pen);
    void notifyStroke(const PaintStroke &stroke);

    // The pens in force while the objects are drawn in order, by owner.
    struct PenMaps
    {
        std::map<std::uint32_t, PaintPen> freehand;
        std::map<std::uint32_t, PaintPen> shapes;
    };
    void paintObject(HDC hDC, const PaintObject &object, const RECT &zone, PenMaps &pens);
    // Draws the finished objects from the cached picture, bringing it up to date first; false when
    // the painter's transform scales (the caller draws them directly).
    bool paintLayer(QPainter &target, const RECT &zone);
    // The next paint draws the cached picture anew: objects were replaced or removed.
    void invalidateLayer();
    // Marks where the objects between the drawn and the new list differ, or invalidates the
    // picture when that cannot be bounded (a pen or a note changed). Returns the count of new
    // objects the picture then holds.
    std::size_t damageLayer(const std::list<PaintObject> &fresh);
    // Adds the boxes an object draws in (in the layer's zone, wide enough for any pen of the
    // page and the selection) to the damage; false when they cannot be told.
    bool addDamage(const PaintObject &object);
    // Whether a stroke may draw inside the box (notes and pens always count).
    bool touches(const PaintObject &object, const QRect &box) const;
    // Draws the damaged parts of the picture again from the objects it holds.
    void repaintDamage(const QFont &font);
    // Draws the objects from the given one on into the picture in bands of rows on the drawing
    // threads; false when they are not strokes and pens alone or too few (the caller draws them).
    bool paintBands(std::size_t from);
    // Whether the objects may be drawn on other threads.
    bool drawableOnThreads(const std::vector<const PaintObject *> &objects) const;

    std::uint8_t m_tool = ToolPen;
    std::uint8_t m_shapeKind = 2;
    bool m_bDrawing = false;
    bool m_bErasing = false;
    PaintStroke m_current;
    POINT m_anchor{0, 0};
    POINT m_point{0, 0};
    POINT m_corners[5]{};
    mutable std::mutex m_lock;
    std::list<PaintObject> m_objects;
    const PaintObject *m_selected = nullptr;
    int m_gdiplusStatus = 0;
    ULONG_PTR m_gdiplusToken = 0;

    // Room around the control and zone for pens and text reaching past the zone's edge.
    static constexpr int kLayerMargin = 64;
    // The finished objects as last painted: the first m_layerObjects of m_objects, over m_layerArea
    // in the painter's coordinates, with the pens they left in force.
    QImage m_layer;
    QRect m_layerArea;
    RECT m_layerZone{0, 0, 0, 0};
    const PaintObject *m_layerSelected = nullptr;
    int m_layerGdiplusStatus = 0;
    PenMaps m_layerPens;
    std::size_t m_layerObjects = 0;
    bool m_layerStale = true;
    // Parts of the picture (in the painter's coordinates) to draw again before it is shown.
    QRegion m_layerDamage;
    // The widest pen of the objects, for the boxes of the damage.
    int m_widestPen = 0;
    // Whether a pen of the objects is too thin to be drawn in parts to the same pixels.
    bool m_thinPen = false;
    // The threads that draw the picture's bands and damaged boxes with the painting one.
    std::unique_ptr<DrawingPool> m_pool;
};

} // namespace tessaly
