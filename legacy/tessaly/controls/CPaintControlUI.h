#pragma once
// The annotation surface: free-hand strokes, four shapes, text notes and an eraser for the own
// objects, over the ordered objects of the page shown, each drawn scaled from the zone it was
// drawn in. Finished strokes, erased objects and text-tool clicks go to the window as
// notifications; the window sends them to the room and later replaces the object list.
#include "controls/PaintTables.h"
#include "controls/StrokeCoverage.h"
#include "controls/StrokeRaster.h"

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
class QPointF;

namespace tessaly {

class DrawingPool;

// The record a "texttool" notification carries (the receiver frees it): the click and the
// rectangle a text note may take, the surface's draw zone.
struct TextToolClick
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    RECT zone{0, 0, 0, 0};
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
    // The pen or shape drag ends unreported: what it drew belongs to a picture that is gone.
    void dropDrawing();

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
    // The line drawing used while GDI+ is not there: segments through the points as given.
    void drawFallback(HDC hDC, const std::vector<QPointF> &pts, const PaintPen &pen, DWORD colour);
    void notifyStroke(const PaintStroke &stroke);

    // The pens in force while the objects are drawn in order, by owner.
    struct PenMaps
    {
        std::map<std::uint32_t, PaintPen> freehand;
        std::map<std::uint32_t, PaintPen> shapes;
    };
    void paintObject(HDC hDC, const PaintObject &object, const RECT &zone, PenMaps &pens);
    // The pen and colour a stroke is drawn with at its place in the list (a pen object sets its
    // owner's pen in the maps); false for objects that draw no line.
    bool strokeLook(const PaintObject &object, PenMaps &pens, PaintPen &pen, DWORD &colour) const;
    // Draws the finished objects from the cached picture, bringing it up to date first; false when
    // the painter's transform scales (the caller draws them directly).
    bool paintLayer(QPainter &target, const RECT &zone);
    // The next paint draws the cached picture anew: objects were replaced or removed.
    void invalidateLayer();
    // Marks where the objects between the drawn and the new list differ, or invalidates the
    // picture when that cannot be bounded (a pen or a note changed). Returns the count of new
    // objects the picture then holds.
    std::size_t damageLayer(const std::list<PaintObject> &fresh);
    // The same while coverage is kept: the coverage of the objects between the shared start and
    // end is taken out, the new objects between get theirs at the next paint.
    std::size_t keepCoverage(const std::vector<const PaintObject *> &drawn, const std::vector<const PaintObject *> &next,
                             std::size_t head, std::size_t tail);
    // Adds the boxes an object draws in (in the layer's zone, wide enough for any pen of the
    // page and the selection) to the damage; false when they cannot be told.
    bool addDamage(const PaintObject &object);
    // Whether a stroke may draw inside the box (notes and pens always count).
    bool touches(const PaintObject &object, const QRect &box) const;
    // Draws the damaged parts of the picture again from the objects it holds.
    void repaintDamage(const QFont &font);
    // Draws the objects from the given one on into the picture through their coverage, in bands
    // of rows on the drawing threads when they are many, and keeps the coverage while the page
    // allows it; false when they are not strokes and pens alone (the caller draws them).
    bool paintBands(std::size_t from);
    // Rows of an 8-bit picture of the layer's width that strokes are drawn alone into.
    struct CaptureRows
    {
        std::uint8_t *bits;
        int bytesPerLine;
        int top;
        int height;
    };
    // Draws a stroke alone in opaque black into the rows (from its outline when given, else
    // through the painter of rowsDC) and moves what it covered there into the owner's coverage
    // (see StrokeCoverage::take), composited over the layer's bits when given.
    void captureStroke(HDC rowsDC, const PaintStroke &stroke, const PaintPen &pen, const StrokeOutline *outline,
                       ObjectCoverage &owner, std::size_t band, bool above, const CaptureRows &rows,
                       std::vector<QRect> &reach, CoverageScratch &scratch, RasterScratch &raster,
                       std::uint8_t *layerBits);
    // The stroke's outline in the layer's pixels, when it is a line the outline fills as the
    // painter would draw it (see StrokeOutline); false when the painter must draw it.
    bool outlineOf(const PaintStroke &stroke, const PaintPen &pen, StrokeOutline &outline) const;
    // The boxes (in the layer's pixels) outside which a stroke drawn with the pen leaves nothing.
    void reachOf(const PaintStroke &stroke, const PaintPen &pen, std::vector<QRect> &boxes) const;
    // Stops keeping coverage: changes are drawn from the boxes of the damage.
    void dropCoverage();
    // Takes a held object's coverage out, to be drawn anew at the next paint (its look changed).
    void uncover(const PaintObject *object);
    // Draws the held objects without coverage alone and composites again the pixels of every
    // coverage taken out or added since the last paint.
    void repaintCoverage();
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
    // Whether a move since the button went down has computed the corners.
    bool m_cornersSet = false;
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
    // While the page is of strokes and pens of two pixels and more, the picture is kept as each
    // stroke's coverage: m_covered follows the first m_layerObjects objects (an empty entry is
    // drawn at the next paint), m_uncovered holds what was taken out since the last paint.
    bool m_coverageKept = false;
    StrokeCoverage m_coverage;
    std::vector<std::unique_ptr<ObjectCoverage>> m_covered;
    std::vector<std::unique_ptr<ObjectCoverage>> m_uncovered;
    // The threads that draw the picture's bands and damaged boxes with the painting one.
    std::unique_ptr<DrawingPool> m_pool;
};

} // namespace tessaly
