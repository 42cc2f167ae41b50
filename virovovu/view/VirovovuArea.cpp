/*
 * Keeps the drawing in pixmap layers and shows them as one scrolled picture: the base layer, then
 * a layer for each user drawing live, then the top layer. Calls that draw on the base or top layer
 * need a painting phase, opened by clipImage or clipRegion and closed by endPaint; user layers are
 * painted at once with a painter of their own. Mouse and pen input is shifted by the scroll offset
 * into canvas coordinates and goes to the event dispatcher. The rest connects the text editor,
 * picture uploads and cursors with the room and its pages.
 */
#include "view/VirovovuArea.h"

#include "control/PageManager.h"
#include "control/RobotSmartPenAdapter.h"
#include "data/MouseMoveData.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "user/BoardBackend.h"
#include "user/EventDispatcher.h"
#include "user/GlobalManager.h"
#include "user/MouseAction.h"
#include "user/RoomData.h"
#include "view/LaserWidget.h"
#include "view/TextEditor.h"
#include "view/UploadImageCallback.h"
#include "view/UserCursor.h"
#include "view/ViewManager.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainterPath>
#include <QResizeEvent>

#include <malloc.h>

namespace {

// Alpha 1 of 255. New parts of a layer are filled with it, and m_topNearly records where the top
// layer still holds it, so that the fill can be painted without the layer.
const QColor NearlyTransparent(255, 255, 255, 1);
const QColor SelectionColor(0x2d, 0x5b, 0xff);
constexpr qreal SelectionPenWidth = 1.5;

// A trim walks every arena: on a class's heap it takes milliseconds of the GUI thread, so the
// layers freed in a burst of strokes go back once it has been quiet this long...
constexpr int TrimQuietMs = 1000;
// ...or, while the strokes go on, this long after the first of them.
constexpr int TrimLatestMs = 10000;

QPen strokePen(const Pen &pen, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    // fromRgba keeps the alpha of the colour; building a QColor from the number directly would
    // make it opaque.
    return QPen(QBrush(QColor::fromRgba(pen.color)), pen.size, Qt::SolidLine, cap, join);
}

void setLineStyle(QPainter *painter, const Pen &pen)
{
    // Sets what a segment's look depends on. Stamps are made through this same function, so a
    // stamped segment and a stroked one match. The round caps of the free-hand pen let successive
    // segments meet without notches.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (pen.type == PenPen) {
        painter->setPen(strokePen(pen, Qt::RoundCap, Qt::RoundJoin));
    } else if (pen.type == PenLineArrow) {
        painter->setPen(strokePen(pen, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(QColor::fromRgba(pen.color));
    } else {
        painter->setPen(strokePen(pen, Qt::SquareCap, Qt::RoundJoin));
    }
}

// User paths draw every kind but the arrow as outlines, the free-hand pen included.
void setPathStyle(QPainter *painter, const Pen &pen, bool userPath)
{
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (pen.type == PenLineArrow) {
        painter->setPen(strokePen(pen, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(QColor::fromRgba(pen.color));
    } else if (pen.type == PenPen && !userPath) {
        // On the base and top layers a free-hand path is filled and gets no outline, so the path
        // must already be the shape of the stroke. The same pen on a user layer is drawn along the
        // path instead.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(pen.color));
    } else {
        painter->setPen(strokePen(pen, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
    }
}

void strokeSegment(QPainter *painter, const QPoint &from, const QPoint &to)
{
    // A press without movement gives two equal points; drawn as a point, it still leaves a mark
    // shaped by the pen's cap.
    if (from == to)
        painter->drawPoint(from);
    else
        painter->drawLine(from, to);
}

// How a stamp of a segment is made: as the layers stroke it.
void strokeStyledSegment(QPainter *painter, const Pen &pen, const QPoint &from, const QPoint &to)
{
    setLineStyle(painter, pen);
    strokeSegment(painter, from, to);
}

QPen selectionPen(Qt::PenStyle style)
{
    QPen pen(SelectionColor, SelectionPenWidth, style, Qt::SquareCap, Qt::RoundJoin);
    // Dash lengths count in pen widths: 5 times 1.5 makes 7.5 pixels, before the square caps
    // lengthen the dash and narrow the gap.
    if (style == Qt::DashLine)
        pen.setDashPattern({5, 5});
    return pen;
}

} // namespace

VirovovuArea::VirovovuArea()
    : QWidget(nullptr), m_baseLayer(std::make_unique<QPixmap>()), m_topLayer(std::make_unique<QPixmap>())
{
    setObjectName(QStringLiteral("VirovovuArea"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The contents stay anchored at the top left, so when the widget grows Qt asks only for the
    // newly exposed parts to be painted.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::ClickFocus);
    // Only matters while the widget is still a top-level window, before it gets the host frame.
    setWindowOpacity(0.2);
    m_trimTimer.setSingleShot(true);
    // Once a freed layer has raised glibc's mapping threshold, the next layers come from the heap
    // and stay resident there when freed; the trim gives their pages back.
    connect(&m_trimTimer, &QTimer::timeout, this, [] { malloc_trim(0); });
}

VirovovuArea::~VirovovuArea()
{
    // A pixmap must not be destroyed while a painter works on it, so both painters end before the
    // members go.
    if (m_basePainter.isActive())
        m_basePainter.end();
    if (m_topPainter.isActive())
        m_topPainter.end();
    destoryUserCache();
}

void VirovovuArea::attachManager(GlobalManager *manager)
{
    IBaseView::attachManager(manager);
    m_roomData = manager->getRoomData();
    if (m_roomData) {
        // The present state is applied by hand; the connections below report only later changes.
        onEnableDraw(m_roomData->isDrawEnabled());
        connect(m_roomData, &RoomData::onPenChanged, this, &VirovovuArea::onPenChange);
        connect(m_roomData, &RoomData::changEnable, this, &VirovovuArea::onEnableDraw);
        connect(m_roomData, &RoomData::onCmdClicked, this, &VirovovuArea::onCmdClicked);
    }
    m_pageData = manager->getPageData();
    m_viewManager = static_cast<ViewManager *>(manager->getManager(GlobalManager::ViewManagerId));
    if (m_viewManager) {
        // The area is the laser's parent, so the laser is placed in widget coordinates and goes
        // away with the area.
        m_laser = static_cast<LaserWidget *>(m_viewManager->createView(this, ViewManager::LaserView));
        m_laser->move(50, 50);
        m_laser->hide();
    }
}

// ---- painting phase and layers ----

QPainter *VirovovuArea::layerPainter(int layers, const char *operation, const QRect &extent)
{
    // Gives the painter for one drawing call, or null when there is nothing to paint on. The base
    // layer wins when both layers are asked for. Its painter was opened by clipImage, while the
    // top layer and its painter are made here at first use, so an unused top layer costs no
    // memory. `extent` must cover whatever the call may touch: the ink recorded from it decides in
    // endPaint whether the top layer can go.
    if (!m_paintingOpen) {
        VLOG("VirovovuArea::clipImage must call befor VirovovuArea::%s", operation);
        return nullptr;
    }
    if (layers & BaseLayer)
        return m_basePainter.isActive() ? &m_basePainter : nullptr;
    if (!m_topPainter.isActive() && !openTopLayer())
        return nullptr;
    // One rectangle a phase: a region of every segment's would cost more than the painting.
    const QRect onLayer = extent & QRect(QPoint(0, 0), m_topSize);
    // Counts only what the clip lets through. The result is a bounding rectangle and may include
    // places without ink, which at worst keeps the layer longer.
    m_phaseInk |= m_paintClipped ? onLayer & m_paintClip : onLayer;
    return &m_topPainter;
}

// Makes the top layer if needed and brings its painter, opened late, to the state clipImage and
// clipRegion gave the base painter: first the rectangle, then the blend target, then the region.
bool VirovovuArea::openTopLayer()
{
    if (m_topSize.isEmpty())
        return false;
    if (m_topLayer->isNull()) {
        *m_topLayer = blankTopLayer();
        m_topInk = QRegion();
        m_phaseInk = QRect();
    }
    // As the painting phase opened the other painter.
    m_topPainter.begin(m_topLayer.get());
    m_topLineStyle.reset();
    if (m_paintClipped)
        m_topPainter.setClipRect(m_paintClip, Qt::ReplaceClip);
    // A clip given as a null rectangle gets no blend target, because SegmentStamps::blend reads a
    // null clip as no clip. Its stamps go through the painter, which knows the difference.
    if ((!m_paintClipped || !m_paintClip.isNull()) && m_topPainter.hasClipping() == m_paintClipped)
        m_topTarget = SegmentStamps::directTarget(&m_topPainter);
    if (!m_paintRegion.isEmpty())
        m_topPainter.setClipRegion(m_paintRegion, Qt::ReplaceClip);
    return true;
}

// Builds what the top layer holds before it is inked: transparent pixels, and the fill where
// m_topNearly says so. topLayer() can thus hand out a picture of it without creating the layer.
QPixmap VirovovuArea::blankTopLayer() const
{
    if (m_topSize.isEmpty())
        return QPixmap();
    QPixmap layer(m_topSize);
    // A new pixmap's contents are undefined until filled.
    layer.fill(Qt::transparent);
    if (!m_topNearly.isEmpty()) {
        QPainter painter(&layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &part : m_topNearly)
            painter.fillRect(part, NearlyTransparent);
    }
    return layer;
}

QPixmap VirovovuArea::topLayer() const
{
    return m_topLayer->isNull() ? blankTopLayer() : *m_topLayer;
}

// Keeps size, fill and ink records in step with the layer, whether it exists or not. Growing from
// 800x600 to 900x600 adds the columns 800 to 899 to m_topNearly; shrinking cuts both regions.
void VirovovuArea::resizeTopLayer(const QSize &size)
{
    const QRect before(QPoint(0, 0), m_topSize);
    const QSize kept = size.isEmpty() ? QSize() : size;
    const QRect after(QPoint(0, 0), kept);
    // Called while m_topSize still holds the old size, which resizeImage compares with for a layer
    // that does not exist.
    resizeImage(m_topLayer.get(), size);
    // Grown parts hold the fill; what lies beyond the new size is cut.
    m_topNearly = (m_topNearly & after) + (QRegion(after) - before);
    m_topInk &= after;
    m_phaseInk &= after;
    m_topSize = kept;
}

void VirovovuArea::drawTopLayer(QPainter &painter, const QRect &target, const QRect &source) const
{
    if (!m_topLayer->isNull()) {
        painter.drawPixmap(target, *m_topLayer, source);
        return;
    }
    // Without a layer only its fill is painted, moved from canvas to target. Source (0, 100) and
    // target (0, 0) give a shift of (0, -100). The two rectangles must be equal in size, as
    // nothing is scaled here.
    const QPoint shift = target.topLeft() - source.topLeft();
    for (const QRect &part : m_topNearly & source)
        painter.fillRect(part.translated(shift), NearlyTransparent);
}

// Opens the painting phase or gives an open one another clip; a null pointer means no clip. A
// painter already active is kept. The clip is also stored in members, because the top painter may
// be opened later and drawLine tests against it.
void VirovovuArea::clipImage(QRect *clip)
{
    forgetLineStyles();
    const std::pair<QPixmap *, QPainter *> layers[] = {{m_baseLayer.get(), &m_basePainter},
                                                       {m_topLayer.get(), &m_topPainter}};
    m_paintClip = clip ? *clip : QRect();
    m_paintClipped = clip != nullptr;
    m_paintRegion = QRegion();
    m_paintBands = ClipBands();
    for (const auto &layer : layers) {
        // A layer without pixels cannot be painted on. If the base layer is missing too, no phase
        // is opened; a missing top layer alone is made later by layerPainter.
        if (layer.first->isNull())
            continue;
        m_paintingOpen = true;
        if (!layer.second->isActive())
            layer.second->begin(layer.first);
        if (clip)
            layer.second->setClipRect(*clip, Qt::ReplaceClip);
    }
    // Stamps are blended straight into a layer only while its painter clips to m_paintClip alone.
    m_baseTarget = nullptr;
    m_topTarget = nullptr;
    if (!clip || !clip->isNull()) {
        // A painter still clipped from an earlier call of the phase does not match a call without
        // a clip. It then gets no target, and its stamps are drawn through it so that its own clip
        // holds.
        if (m_basePainter.isActive() && m_basePainter.hasClipping() == bool(clip))
            m_baseTarget = SegmentStamps::directTarget(&m_basePainter);
        if (m_topPainter.isActive() && m_topPainter.hasClipping() == bool(clip))
            m_topTarget = SegmentStamps::directTarget(&m_topPainter);
    }
}

// Sets the bounding rectangle first and the exact region only when it has several parts, since one
// rectangle is exact already. Two 10x10 squares at x 0 and x 50 are bounded by 60x10; the region
// keeps painters out of the 40 columns between them, and m_paintBands does the same for blended
// stamps.
void VirovovuArea::clipRegion(const QRegion &region)
{
    QRect bounds = region.boundingRect();
    clipImage(&bounds);
    if (region.rectCount() < 2)
        return;
    m_paintBands = ClipBands(region);
    m_paintRegion = region;
    for (QPainter *painter : {&m_basePainter, &m_topPainter}) {
        if (painter->isActive())
            painter->setClipRegion(region, Qt::ReplaceClip);
    }
}

// Outside a phase this only forgets the line styles, so callers that need the pixmaps free of
// painters can call it at any time.
void VirovovuArea::endPaint()
{
    forgetLineStyles();
    if (!m_paintingOpen)
        return;
    m_paintingOpen = false;
    m_paintClip = QRect();
    m_paintClipped = false;
    m_paintRegion = QRegion();
    m_paintBands = ClipBands();
    m_baseTarget = nullptr;
    m_topTarget = nullptr;
    if (m_basePainter.isActive())
        m_basePainter.end();
    if (m_topPainter.isActive())
        m_topPainter.end();
    // The phase's ink is added after the painters have ended, because the layer may be dropped
    // below and must not be in use.
    m_topInk += m_phaseInk;
    m_phaseInk = QRect();
    // With its ink all cleared, the layer holds no more than m_topNearly describes. Dropping it
    // changes nothing on screen and frees a canvas of memory.
    if (!m_topLayer->isNull() && m_topInk.isEmpty()) {
        *m_topLayer = QPixmap();
        returnFreedLayers();
    }
}

void VirovovuArea::drawLine(const Pen &pen, const Point &from, const Point &to, int layers)
{
    const QPoint a(from.x, from.y);
    const QPoint b(to.x, to.y);
    // Caps, joins and antialiasing reach less than a pen width beyond the end points.
    const int reach = pen.size + 2;
    // Normalized, since a segment may run left or up. Size 4 gives a reach of 6: from (10, 10) to
    // (20, 10) the extent covers x 4 to 26 and y 4 to 16.
    const QRect extent = QRect(a, b).normalized().adjusted(-reach, -reach, reach, reach);
    QPainter *painter = layerPainter(layers, "drawLine", extent);
    if (!painter)
        return;
    // The painter's state is set even for a segment outside the clip: later calls of the phase
    // rely on it.
    std::optional<Pen> &styled = painter == &m_basePainter ? m_baseLineStyle : m_topLineStyle;
    // Setting a pen for each segment of a long stroke would be wasted work, so the style is set
    // again only for another pen or after forgetLineStyles.
    if (!styled || *styled != pen) {
        setLineStyle(painter, pen);
        styled = pen;
    }
    if (!isInPaintClip(extent))
        return;
    if (const SegmentStamps::Stamp *stamp = m_stamps.find(pen, a, b, strokeStyledSegment)) {
        const QRect ink = SegmentStamps::inkRect(*stamp, a);
        // An empty ink rectangle means the stroke paints nothing. Otherwise the exact ink is
        // tested again, as it can miss the clip that the wider extent touched.
        if (ink.isEmpty() || !isInPaintClip(ink))
            return;
        QImage *target = painter == &m_basePainter ? m_baseTarget : m_topTarget;
        // blend refuses once the image shares its pixels with a copy; the painter then draws the
        // same ink and detaches the layer itself.
        if (!target || !SegmentStamps::blend(*target, *stamp, ink.topLeft(), m_paintClip, m_paintBands))
            painter->drawImage(ink.topLeft(), stamp->ink);
        return;
    }
    strokeSegment(painter, a, b);
}

bool VirovovuArea::isInPaintClip(const QRect &extent) const
{
    // Spares work the clip would throw away. It may let too much through, since the painters and
    // blend clip as well. A null m_paintClip lets everything pass, and empty bands mean that the
    // rectangle alone counts.
    return m_paintClip.isNull()
        || (extent.intersects(m_paintClip) && (m_paintBands.isEmpty() || m_paintBands.intersects(extent)));
}

// The counterpart of drawLine for a user layer, whose painter lives for one call. `clip` must be
// the rectangle set on that painter, or null when none is set: blend bypasses the painter and
// knows no other clip.
void VirovovuArea::drawSegment(QPainter *painter, const Pen &pen, const Point &from, const Point &to, const QRect &clip)
{
    const QPoint a(from.x, from.y);
    const QPoint b(to.x, to.y);
    if (const SegmentStamps::Stamp *stamp = m_stamps.find(pen, a, b, strokeStyledSegment)) {
        const QPoint at = SegmentStamps::inkRect(*stamp, a).topLeft();
        if (stamp->bounds.isEmpty())
            return;
        QImage *target = painter->hasClipping() == !clip.isNull() ? SegmentStamps::directTarget(painter) : nullptr;
        if (!target || !SegmentStamps::blend(*target, *stamp, at, clip, ClipBands()))
            painter->drawImage(at, stamp->ink);
    } else {
        strokeSegment(painter, a, b);
    }
}

// Writes a piece of picture over the base layer. Source mode replaces the pixels with their alpha,
// so transparent places in `part` erase what was there instead of leaving it visible.
void VirovovuArea::putBaseLayerPart(const QPoint &at, const QPixmap &part)
{
    // A pixmap takes one painter at a time; the phase's own has to end before the local one
    // begins.
    endPaint();
    if (m_baseLayer->isNull())
        return;
    QPainter painter(m_baseLayer.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(at, part);
}

// Has to run before anything but drawLine changes a layer painter. drawLine trusts the remembered
// pen and would otherwise stroke with what was left behind, such as the clear mode set by clear().
void VirovovuArea::forgetLineStyles()
{
    m_baseLineStyle.reset();
    m_topLineStyle.reset();
}

void VirovovuArea::setBaseLayer(const QPixmap &layer)
{
    // The phase's painter must let go of the pixmap before another is assigned to it.
    endPaint();
    *m_baseLayer = layer;
    update();
}

void VirovovuArea::drawPath(const Pen &pen, QPainterPath &path, int layers)
{
    forgetLineStyles();
    // Miter joins reach up to twice the pen's width.
    const int reach = 2 * pen.size + 2;
    // The control points enclose the curve, so their rectangle is a cheap bound for it;
    // toAlignedRect rounds it outwards to whole pixels.
    QPainter *painter = layerPainter(layers, "drawPath",
                                     path.controlPointRect().toAlignedRect().adjusted(-reach, -reach, reach, reach));
    if (!painter)
        return;
    setPathStyle(painter, pen, false);
    painter->drawPath(path);
}

void VirovovuArea::drawImage(const QRect &target, const QImage &image, int layers)
{
    forgetLineStyles();
    QPainter *painter = layerPainter(layers, "drawImage", target.adjusted(-1, -1, 1, 1));
    if (!painter)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image);
}

void VirovovuArea::drawImage(QImage *image, int layers)
{
    forgetLineStyles();
    // A null image counts as no ink: if the top layer was made just for this call, endPaint drops
    // it again.
    QPainter *painter = layerPainter(layers, "drawImage", image ? QRect(QPoint(0, 0), image->size()) : QRect());
    if (!painter || !image)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(0, 0, *image);
}

// `bounding` receives the rectangle taken by the wrapped text. It is left untouched when the text
// is empty or no painter is available.
void VirovovuArea::drawText(const Pen &pen, const TextDrawable &text, const QRect &rect, QRect *bounding,
                            int layers)
{
    // Before the layer is asked for: a painter on the top layer makes it and counts it inked.
    if (text.text.isEmpty())
        return;
    forgetLineStyles();
    // The text is clipped to its rectangle.
    QPainter *painter = layerPainter(layers, "drawText", rect);
    if (!painter)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setPen(QColor::fromRgba(pen.color));
    QFont font(text.family);
    // QFont ignores a size below 1 with a warning and keeps its default: the smallest size stands in.
    font.setPointSize(qMax(1, int(text.size)));
    font.setStyleStrategy(QFont::PreferAntialias);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere, text.text, bounding);
}

void VirovovuArea::drawDashRect(QRect &rect, int layers)
{
    forgetLineStyles();
    // Two pixels more on each side cover the 1.5 wide pen.
    QPainter *painter = layerPainter(layers, "drawDashRect", rect.adjusted(-2, -2, 2, 2));
    if (!painter)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(selectionPen(Qt::DashLine));
    painter->drawRect(rect);
}

// Draws an ellipse inside the rectangle, in the solid form of the selection pen.
void VirovovuArea::drawAnchorRect(QRect &rect, int layers)
{
    forgetLineStyles();
    QPainter *painter = layerPainter(layers, "drawAnchorRect", rect.adjusted(-2, -2, 2, 2));
    if (!painter)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(selectionPen(Qt::SolidLine));
    painter->drawEllipse(rect);
}

// Makes an area transparent on the chosen layers, and keeps the top layer's records right even
// while that layer does not exist. A null rectangle means the widget's width by the canvas height.
void VirovovuArea::clear(QRect *rect, int place)
{
    forgetLineStyles();
    if (!m_paintingOpen) {
        VLOG("VirovovuArea::clipImage must call befor VirovovuArea::clear");
        return;
    }
    const QRect area = rect ? *rect : QRect(0, 0, width(), effectiveCanvasHeight());
    // The painters stay in clear mode; every drawing call sets its own mode, pictures and frames
    // included.
    if ((place & BaseLayer) && m_basePainter.isActive()) {
        // Clear mode sets the pixels to zero whatever the brush colour; a transparent fill in
        // source-over mode would change nothing.
        m_basePainter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_basePainter.fillRect(area, Qt::transparent);
    }
    if (place & TopLayer) {
        if (m_topPainter.isActive()) {
            m_topPainter.setCompositionMode(QPainter::CompositionMode_Clear);
            m_topPainter.fillRect(area, Qt::transparent);
        }
        // What the painter's clip let it clear, on the layer or on the one that does not exist.
        QRegion cleared(area);
        if (m_paintClipped)
            cleared &= m_paintClip;
        if (!m_paintRegion.isEmpty())
            cleared &= m_paintRegion;
        m_topNearly -= cleared;
        // The ink of the phase so far joins before the subtraction. Left aside, endPaint would add
        // back what has just been cleared. Ink over x 0 to 99 and a clear of x 0 to 49 leave x 50
        // to 99.
        m_topInk += m_phaseInk;
        m_phaseInk = QRect();
        m_topInk -= cleared;
    }
}

// Finds or makes the user's layer and enlarges it to the canvas, never shrinking it: 800x600 on a
// canvas 900 high becomes 800x900. While the canvas has no size the result is a null pixmap, for
// which callers must check before painting.
QPixmap *VirovovuArea::prepareUserLayer(int userId)
{
    QPixmap *layer = m_userLayers.value(userId, nullptr);
    if (!layer) {
        layer = new QPixmap;
        m_userLayers.insert(userId, layer);
        resizeImage(layer, QSize(width(), effectiveCanvasHeight()));
    }
    if (layer->height() < effectiveCanvasHeight() || layer->width() < width())
        resizeImage(layer, QSize(qMax(layer->width(), width()), qMax(layer->height(), effectiveCanvasHeight())));
    return layer;
}

// Draws at once, outside the painting phase, onto the layer of one user. In ClearUserMode the
// layer is dropped and the points are ignored.
void VirovovuArea::drawUserLine(const Pen &pen, const Point &from, const Point &to, int userId, int mode,
                                QRect *clip)
{
    if (mode == ClearUserMode) {
        releaseUserLayer(userId);
        return;
    }
    QPixmap *layer = prepareUserLayer(userId);
    if (layer->isNull())
        return;
    // The list fixes the stacking: paintEvent and renderTo draw user layers in the order in which
    // they were first painted on. A user whose layer was released starts again on top.
    if (!m_userLayerOrder.contains(layer))
        m_userLayerOrder.append(layer);
    QPainter painter(layer);
    if (clip)
        painter.setClipRect(*clip);
    setLineStyle(&painter, pen);
    drawSegment(&painter, pen, from, to, clip ? *clip : QRect());
}

void VirovovuArea::drawUserPath(const Pen &pen, QPainterPath &path, int userId, int mode, QRect *clip)
{
    if (mode == ClearUserMode) {
        releaseUserLayer(userId);
        return;
    }
    // As in drawUserLine, but the path is drawn whole and without stamps.
    QPixmap *layer = prepareUserLayer(userId);
    if (layer->isNull())
        return;
    if (!m_userLayerOrder.contains(layer))
        m_userLayerOrder.append(layer);
    QPainter painter(layer);
    if (clip)
        painter.setClipRect(*clip);
    setPathStyle(&painter, pen, true);
    painter.drawPath(path);
}

// A blank layer is a whole canvas of memory (megabytes) for a user who may not draw again: it
// goes, and the user's next live stroke makes a fresh one.
void VirovovuArea::releaseUserLayer(int userId)
{
    QPixmap *layer = m_userLayers.take(userId);
    if (!layer)
        return;
    // The list holds the same pointer as the map and must lose it before the delete, or the next
    // paintEvent would draw a dead pixmap.
    m_userLayerOrder.removeAll(layer);
    delete layer;
    returnFreedLayers();
}

void VirovovuArea::returnFreedLayers()
{
    // The first freed layer starts the burst clock, and each later one pushes the trim back by
    // TrimQuietMs. Once 10 seconds have passed, the running timer is left alone. The last push
    // came before that, so the trim follows about 11 seconds after the first layer at the latest.
    if (!m_trimTimer.isActive())
        m_trimBurst.start();
    else if (m_trimBurst.elapsed() >= TrimLatestMs)
        return;
    m_trimTimer.start(TrimQuietMs);
}

// The layers go rather than being blanked, as in releaseUserLayer: a blank one is a canvas of
// memory, and the user's next live stroke makes a fresh one.
void VirovovuArea::clearUserCache()
{
    // Noted before the map is emptied; with no layer freed there is nothing to trim.
    const bool any = !m_userLayers.isEmpty();
    qDeleteAll(m_userLayers);
    m_userLayers.clear();
    m_userLayerOrder.clear();
    if (any)
        returnFreedLayers();
    VLOG("*****clear all user cache.");
}

void VirovovuArea::destoryUserCache()
{
    qDeleteAll(m_userLayers);
    m_userLayers.clear();
    m_userLayerOrder.clear();
    // Zero means unset: effectiveCanvasHeight falls back on the base layer's height until the
    // canvas is sized again.
    m_canvasHeight = 0;
    VLOG("*****destory all user cache.");
}

// Replaces the pixmap by one of the new size with the old contents at the top left. From 800x600
// to 900x700 the right 100 columns and lower 100 rows hold the fill; a smaller size cuts. An empty
// size gives a null pixmap. No painter may be active on it.
void VirovovuArea::resizeImage(QPixmap *pixmap, const QSize &size)
{
    if (!pixmap || pixmap->size() == size)
        return;
    // The top layer that does not exist keeps only its size (resizeTopLayer).
    if (pixmap == m_topLayer.get() && pixmap->isNull()) {
        if (size != m_topSize)
            VLOG("resizeImage area to:%d, %d", size.width(), size.height());
        return;
    }
    VLOG("resizeImage area to:%d, %d", size.width(), size.height());
    if (size.isEmpty()) {
        *pixmap = QPixmap();
        return;
    }
    QPixmap resized(size);
    resized.fill(NearlyTransparent);
    if (!pixmap->isNull()) {
        QPainter painter(&resized);
        // Source mode puts transparent pixels in place of the fill; blended over it they would
        // take on its alpha of 1.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, *pixmap);
    }
    *pixmap = resized;
}

int VirovovuArea::effectiveCanvasHeight() const
{
    return m_canvasHeight == 0 ? m_baseLayer->height() : m_canvasHeight;
}

// Resizes the layers together, which keeps their coordinates equal. The width only grows, while
// the height is taken as given and may cut the drawing.
void VirovovuArea::updateCanvasArea(int width, int height)
{
    if (m_canvasHeight == 0)
        m_canvasHeight = m_baseLayer->height();
    VLOG("updateCanvasArea: w: %d, h: %d .", width, height);
    const QSize size(qMax(width, m_baseLayer->width()), height);
    // A layer cannot be replaced while a painter works on it: the painting phase is closed
    // around the resize and opened again without a clip.
    const bool reopen = m_paintingOpen;
    endPaint();
    resizeImage(m_baseLayer.get(), size);
    resizeTopLayer(size);
    for (QPixmap *layer : qAsConst(m_userLayers))
        resizeImage(layer, size);
    if (reopen)
        clipImage(nullptr);
    update();
    // Read back from the layer, since an empty size leaves it null and its height 0.
    m_canvasHeight = m_baseLayer->height();
}

// Stacks the layers as paintEvent does, but unscrolled and over the full canvas. resizeImage keeps
// what `out` held, so the layers are blended over it.
void VirovovuArea::renderTo(QPixmap *out)
{
    if (!out)
        return;
    resizeImage(out, QSize(width(), effectiveCanvasHeight()));
    if (out->isNull())
        return;
    QPainter painter(out);
    painter.drawPixmap(0, 0, *m_baseLayer);
    for (QPixmap *layer : qAsConst(m_userLayerOrder))
        painter.drawPixmap(0, 0, *layer);
    drawTopLayer(painter, QRect(QPoint(0, 0), m_topSize), QRect(QPoint(0, 0), m_topSize));
}

void VirovovuArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, NearlyTransparent);
    // The widget shows a window on the canvas: with an offset of 250, exposed rows 0 to 99 come
    // from canvas rows 250 to 349.
    const QRect source = exposed.translated(0, m_scrollOffset);
    painter.drawPixmap(exposed, *m_baseLayer, source);
    for (QPixmap *layer : qAsConst(m_userLayerOrder))
        painter.drawPixmap(exposed, *layer, source);
    drawTopLayer(painter, exposed, source);
}

void VirovovuArea::resizeEvent(QResizeEvent *event)
{
    // The layers are touched only when the widget outgrows the base layer in width or height. The
    // margin added then lets the widget grow a little further without reallocating every layer.
    if (m_baseLayer->width() >= width() && m_baseLayer->height() >= height()) {
        QWidget::resizeEvent(event);
        return;
    }
    VLOG("upodate canvas area because area resized");
    updateCanvasArea(qMax(width() + CanvasMargin, m_baseLayer->width()),
                     qMax(height() + CanvasMargin, m_baseLayer->height()));
    emit signal_imageLoaded();
    // A page that waited for the canvas is told once.
    if (m_roomData)
        disconnect(this, &VirovovuArea::signal_imageLoaded, m_roomData, &RoomData::paintImageLoaded);
    QWidget::resizeEvent(event);
}

// True means there is no canvas to paint on yet; the room data then hears of it from the
// resizeEvent that makes one. The unique connection keeps several waiting calls from causing
// several notices.
bool VirovovuArea::waitForCanvas()
{
    if (!m_baseLayer->isNull())
        return false;
    if (m_roomData)
        connect(this, &VirovovuArea::signal_imageLoaded, m_roomData, &RoomData::paintImageLoaded,
                Qt::UniqueConnection);
    return true;
}

// Takes canvas coordinates, as the drawing calls do, and shifts them to the widget. Null repaints
// the whole widget.
void VirovovuArea::updateRect(QRect *rect)
{
    if (rect)
        update(rect->translated(0, -m_scrollOffset));
    else
        update();
}

void VirovovuArea::visibleCenter(Point &out)
{
    const QPoint centre = rect().center();
    // For a widget 600 high the centre row is 299; with an offset of 200 the canvas row is 499.
    out = Point(centre.x(), centre.y() + m_scrollOffset);
}

bool VirovovuArea::scrollTo(int y)
{
    if (y < 0 || y == m_scrollOffset)
        return false;
    // A stroke in progress ends before the offset changes, because the same widget position means
    // another canvas point afterwards.
    finishPendingDraw();
    if (m_canvasHeight == 0)
        m_canvasHeight = m_baseLayer->height();
    // A canvas lower than the widget does not scroll.
    y = qMax(0, qMin(y, m_canvasHeight - height()));
    // Taken from the limited y, so the child widgets move just as far as the picture does.
    const QPoint shift(0, y - m_scrollOffset);
    m_scrollOffset = y;
    // The editor and the remote cursors sit on the canvas: they move with it.
    if (m_textEditor)
        m_textEditor->move(m_textEditor->pos() - shift);
    for (const QPointer<UserCursor> &cursor : qAsConst(m_userCursors)) {
        if (cursor)
            cursor->move(cursor->pos() - shift);
    }
    update();
    return true;
}

void VirovovuArea::moveLaser(const Point &p)
{
    // `p` is a widget position, unlike the points sent to the dispatcher, so the scroll offset
    // plays no part.
    if (!m_laser)
        return;
    m_laser->show();
    m_laser->move(p.x, p.y - LaserWidget::Side);
}

// ---- text, pictures, remote cursors ----

PageManager *VirovovuArea::pageManager() const
{
    // Null until a manager is attached; callers have to check.
    return m_globalManager ? static_cast<PageManager *>(m_globalManager->getManager(GlobalManager::PageManagerId))
                           : nullptr;
}

PageRender *VirovovuArea::currentPage() const
{
    PageManager *pages = pageManager();
    return pages && m_pageData ? pages->findPage(m_pageData->pageId).data() : nullptr;
}

void VirovovuArea::startPicture()
{
    if (m_roomData) {
        Pen pen = m_roomData->getPen();
        pen.type = PenImage;
        m_roomData->setPenSilently(pen);
    }
    // The picture is entered without a path, and its id is kept so that updateImageUrl can fill in
    // the address once it is known.
    if (PageManager *pages = pageManager())
        m_pendingPictureId = pages->drawImage(QString());
}

// Without `upload` the path goes straight into a new picture. With it the file is uploaded first,
// and an empty path opens the file dialog where the settings allow one.
void VirovovuArea::insertImage(const QString &path, bool upload)
{
    if (!upload) {
        startPicture();
        if (PageManager *pages = pageManager())
            pages->updateImageUrl(m_pendingPictureId, path, true);
        return;
    }
    if (path.isEmpty() && LibrarySettings::instance()->variant.pictureDialog) {
        const QString chosen = choosePicture();
        if (!chosen.isEmpty())
            imageUpload(chosen);
        return;
    }
    if (path.isEmpty()) {
        qWarning("no file name");
        return;
    }
    imageUpload(path);
}

// Returns an empty string when the user cancels. The folder of the chosen picture goes into the
// settings, so the next dialog opens there.
QString VirovovuArea::choosePicture()
{
    LibrarySettings *settings = LibrarySettings::instance();
    // The home folder stands in for the system's drive root "C:\" as the fallback start folder.
    if (!QFileInfo(settings->pictureFolder).isDir())
        settings->pictureFolder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Open Image"), settings->pictureFolder,
        QStringLiteral("Images (*.png *.jpg)"));
    dialog.setObjectName(QStringLiteral("virovovuPictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The same dialog on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    settings->pictureFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void VirovovuArea::imageUpload(QString fileName)
{
    const bool chinese = m_roomData && m_roomData->getLanguage() == QLatin1String("ch");
    // Opened only to learn whether it can be read and how large it is; the delegate gets the name,
    // not this handle.
    QFile file(fileName);
    QString failure;
    // The Chinese tips are Unicode literals, not GBK bytes through fromLocal8Bit: the local 8-bit
    // code page here is UTF-8, which would garble them.
    if (!file.open(QIODevice::ReadOnly)) {
        failure = chinese ? QStringLiteral("打开图片失败") : QStringLiteral("Failed to open image");
    } else if (file.size() > MaxUploadBytes) {
        // The legacy hosts know this refusal by its text, which names 2M for the same limit.
        if (LibrarySettings::instance()->variant.legacySizeTip)
            failure = chinese ? QStringLiteral("上传失败，图片大小不得超过2M")
                              : QStringLiteral("Uploading failed,The pic size can't be over 2M");
        else
            failure = chinese ? QStringLiteral("上传失败，图片大小不得超过4M")
                              : QStringLiteral("Uploading failed,The pic size can't be over 4M");
    }
    file.close();
    if (!failure.isEmpty()) {
        // The reason is shown through the room; without one the refusal passes silently.
        if (BoardBackend *room = m_roomData ? m_roomData->getRoom() : nullptr)
            room->showTips(failure);
        return;
    }
    // Entered only after the checks, so a refused file leaves no empty picture on the page.
    startPicture();
    imageUploadOss(fileName);
}

void VirovovuArea::imageUploadOss(QString fileName)
{
    BoardBackend *room = m_roomData ? m_roomData->getRoom() : nullptr;
    Virovovu::IRoomDelegate *delegate = nullptr;
    if (!room || !room->getDelegate(&delegate)) {
        qWarning("roomDelegate is NULL where upload image to OSS %s", VTEXT(fileName));
        return;
    }
    // The callback starts with a count of 0, so this function takes a reference for the length of
    // the call. Otherwise a delegate that takes and releases its own inside uploadImage would
    // bring the count from 1 to 0 and delete the object while it is still used here. After the
    // Release below it lives only while the delegate holds it.
    auto *callback = new UploadImageCallback(this, m_pendingPictureId);
    callback->AddRef();
    delegate->uploadImage(fileName, callback);
    callback->Release();
    delegate->Release();
}

// The id comes from the callback and not from m_pendingPictureId, which a later picture may have
// overwritten; results of several uploads can thus arrive in any order.
void VirovovuArea::onImageUploaded(bool ok, int pictureId, const QString &url)
{
    VLOG("image %d uploaded: %d %s", pictureId, int(ok), VTEXT(url));
    if (PageManager *pages = pageManager())
        pages->updateImageUrl(pictureId, url, ok);
}

void VirovovuArea::ensureTextEditor()
{
    // The editor is made once, at the first text, and reused for later ones.
    if (m_textEditor)
        return;
    m_textEditor = new TextEditor(this);
    m_textEditor->hide();
    connect(m_textEditor, &TextEditor::signal_focusLeft, this, &VirovovuArea::textEditorFocusOut);
    connect(m_textEditor, &TextEditor::signal_textChanged, this, &VirovovuArea::textEditorTextChanged);
    connect(m_textEditor, &TextEditor::signal_mouseRelease, this, &VirovovuArea::onTextMouseRelease);
}

bool VirovovuArea::isTextEditing() const
{
    return m_textEditor && m_textEditor->isEditing();
}

void VirovovuArea::startTextEdit(const Point &p, const QString &text)
{
    ensureTextEditor();
    // A text still being typed is completed first, while the editor holds its words and place.
    finishTextEdit();
    if (m_roomData) {
        m_textEditor->setTextColor(QColor::fromRgba(m_roomData->getPen().color));
        const Font roomFont = m_roomData->getFont();
        QFont font(roomFont.family);
        // QFont ignores a size below 1 with a warning and keeps its default: the smallest size stands in.
        font.setPointSize(qMax(1, scaleFontSize(roomFont.size)));
        m_textEditor->setFont(font);
    }
    m_textEditor->setPosition(p.x, p.y - m_scrollOffset);
    // Set before beginEdit, so that the given text is not reported as a change.
    m_textEditor->setPlainText(text);
    m_textEditor->beginEdit();
    // Comes last, because textRect depends on the font, position and text set above.
    emit signal_textEditStarted(text, m_textEditor->textRect());
}

Point VirovovuArea::beginTextEdit(const Point &p, const QString &text)
{
    startTextEdit(p, text);
    return p;
}

void VirovovuArea::finishTextEdit()
{
    if (!isTextEditing())
        return;
    // Sent before endEdit, which clears the text that the signal carries.
    emit signal_textEditCompeleted(m_textEditor->toPlainText(), m_textEditor->textRect());
    m_textEditor->endEdit();
}

void VirovovuArea::cancelTextEdit()
{
    // Ends without the completion signal. endEdit drops the editing flag before it hides the
    // editor, so the leaving report that follows finds nothing to finish.
    if (isTextEditing())
        m_textEditor->endEdit();
}

// Hiding the editor after a press beside the text reports leaving a second time: only the first
// one completes the text.
void VirovovuArea::textEditorFocusOut()
{
    finishTextEdit();
}

void VirovovuArea::textEditorTextChanged(bool appended)
{
    if (m_textEditor)
        emit signal_textEditChanged(m_textEditor->toPlainText(), m_textEditor->textRect(), appended);
}

void VirovovuArea::onTextMouseRelease(QPoint &pos)
{
    emit signal_textEditMouseRelease(pos);
}

UserCursor *VirovovuArea::userCursor(const QString &userId) const
{
    return m_userCursors.value(userId).data();
}

void VirovovuArea::updateUserCursor(const MouseMoveData *data, int width, int)
{
    if (!data)
        return;
    // A cursor deletes itself when idle; its entry then reads as null and a new one is made below.
    QPointer<UserCursor> cursor = m_userCursors.value(data->userId);
    if (!data->shown) {
        if (cursor) {
            // Hidden at once, since deleteLater acts only when control is back in the event loop.
            cursor->hide();
            cursor->deleteLater();
        }
        m_userCursors.remove(data->userId);
        return;
    }
    // A sender's width of 0 gives no scale: the position would be undefined.
    if (data->width <= 0) {
        VLOG("cursor of user %s without its area width", VTEXT(data->userId));
        return;
    }
    if (!cursor) {
        cursor = new UserCursor(this);
        m_userCursors.insert(data->userId, cursor);
    }
    // Both axes use the ratio of the widths, which keeps proportions. From a sender 1000 wide to
    // 500 here, (200, 300) becomes (100, 150), and an offset of 50 puts it at y 100.
    const float scale = float(width) / float(data->width);
    const QPoint pos(int(data->x * scale), int(data->y * scale) - m_scrollOffset);
    BoardBackend *room = m_roomData ? m_roomData->getRoom() : nullptr;
    // The kind comes before moveTo, whose offset depends on it.
    cursor->setPenKind(data->strokeType);
    // An empty name hides the bubble.
    cursor->setName(room && room->getRoomFlag() ? data->userName : QString());
    cursor->moveTo(pos);
    cursor->show();
}

// ---- cursors, pens, drawing switch ----

int VirovovuArea::scaleFontSizeForDpi(int size, int dpi)
{
    // A point size covers more pixels on a denser screen, so it is reduced to look about as it
    // does at 96 DPI. Size 15 becomes 12 at 120, 11 at 144 and 8 at 192; at 168 the general rule
    // gives 9.
    switch (dpi) {
    case 96: return size;
    case 120: return int(size / 5.0 * 4);
    case 144: return int(size / 3.0 * 2 + 1);
    case 192: return size / 2 + (size == 15 ? 1 : 0);
    // A screen that reports no DPI leaves the size as it is rather than dividing by zero.
    default: return dpi > 0 ? int(96.0 / dpi * size + 1) : size;
    }
}

int VirovovuArea::scaleFontSize(int size)
{
    return scaleFontSizeForDpi(size, logicalDpiX());
}

int VirovovuArea::currentFontSize() const
{
    return m_roomData ? m_roomData->getFont().size : 0;
}

void VirovovuArea::showToolCursor()
{
    // While drawing is off the choice is only stored; onEnableDraw shows it later.
    if (m_drawEnabled)
        setCursor(m_toolCursor);
}

void VirovovuArea::setCursorPixmap(const QPixmap &pixmap)
{
    m_toolCursor = QCursor(pixmap);
    showToolCursor();
}

void VirovovuArea::setCursorShape(int shape)
{
    m_toolCursor = QCursor(Qt::CursorShape(shape));
    showToolCursor();
}

void VirovovuArea::onPenChange(Pen pen)
{
    if (pen.type == PenNone) {
        // An invalid pen changes nothing, the laser widget included.
        VLOG("Pen type is invilade");
        return;
    }
    // Each valid change leaves laser mode first; only the laser case below turns it on again.
    m_laserMode = false;
    if (m_laser)
        m_laser->hide();
    switch (pen.type) {
    case PenSelect:
        unsetCursor();
        break;
    case PenPen: {
        const QPixmap picture(QStringLiteral(":/ico/images/ico_pen.png"));
        // The hot spot is at the icon's lower left, matching UserCursor, which places this icon
        // above the position it marks.
        m_toolCursor = QCursor(picture, 0, picture.height());
        showToolCursor();
        break;
    }
    case PenLaser:
        if (m_roomData && m_roomData->isMouseMoveSync()) {
            // With movement shared, the system pointer is hidden and the laser widget follows the
            // mouse in mouseMoveEvent. Otherwise the laser is just a cursor picture.
            setCursor(Qt::BlankCursor);
            m_laserMode = true;
        } else {
            const QPixmap picture(QStringLiteral(":/ico/images/ico_laser_pen_show.png"));
            m_toolCursor = QCursor(picture, 0, picture.height());
            showToolCursor();
        }
        break;
    case PenLine:
    case PenLineArrow:
    case PenTriangle:
    case PenRect:
    case PenEllipse:
        // Set directly and not stored in m_toolCursor; onEnableDraw picks it up from the widget
        // when drawing is turned off.
        if (m_drawEnabled)
            setCursor(Qt::CrossCursor);
        break;
    case PenText:
        if (m_drawEnabled)
            setCursor(Qt::IBeamCursor);
        break;
    case PenEraser: {
        QPixmap picture;
        if (pen.eraserSize == 3)
            picture.load(QStringLiteral(":/ico/images/ico_smart_eraser1.png"));
        else if (pen.eraserSize == 6)
            picture.load(QStringLiteral(":/ico/images/ico_smart_eraser2.png"));
        else if (pen.eraserSize == 9)
            picture.load(QStringLiteral(":/ico/images/ico_smart_eraser3.png"));
        m_toolCursor = QCursor(picture);
        showToolCursor();
        break;
    }
    default:
        break;
    }
    // Moves without a pressed button have to arrive too, or the laser would follow only while
    // dragging.
    setMouseTracking(true);
    if (pen.type != PenSelect && m_pageData && m_pageData->pageId > 0) {
        if (PageRender *page = currentPage())
            page->clearSelection();
    }
}

void VirovovuArea::onEnableDraw(bool enable)
{
    m_drawEnabled = enable;
    if (m_globalManager && m_globalManager->getEventDispatcher())
        m_globalManager->getEventDispatcher()->enableDraw(enable);
    if (enable) {
        setCursor(m_toolCursor);
    } else {
        // A text being typed is completed, not lost, when drawing is turned off.
        textEditorFocusOut();
        // Taken from the widget before the arrow replaces it, so a cross or text beam comes back
        // when drawing is enabled again.
        m_toolCursor = cursor();
        setCursor(Qt::ArrowCursor);
    }
}

void VirovovuArea::onCmdClicked(Virovovu::eCmdType type)
{
    // Handled before the page manager is needed, as choosing and checking a file works without it.
    if (type == Virovovu::ClickInsertImage) {
        insertImage(QString(), true);
        return;
    }
    PageManager *pages = pageManager();
    if (!pages)
        return;
    switch (type) {
    case Virovovu::ClickDeleteSelection: pages->deleteSelected(pages->currentPageId()); break;
    case Virovovu::ClickClearPage: pages->clearPage(pages->currentPageId()); break;
    case Virovovu::ClickRedo: pages->redo(); break;
    case Virovovu::ClickUndo: pages->undo(); break;
    default: break;
    }
}

// ---- input ----

void VirovovuArea::dispatchAction(const MouseAction &action)
{
    if (m_globalManager && m_globalManager->getEventDispatcher())
        m_globalManager->getEventDispatcher()->dispatch(action);
}

void VirovovuArea::dispatch(int action, const QPoint &widgetPos, Qt::MouseButton button,
                            Qt::MouseButtons buttons)
{
    MouseAction record;
    record.action = action;
    // The dispatcher works in canvas coordinates: widget row 40 with an offset of 200 becomes row
    // 240.
    record.point = Point(widgetPos.x(), widgetPos.y() + m_scrollOffset);
    record.button = int(button);
    record.buttons = int(buttons);
    dispatchAction(record);
}

void VirovovuArea::finishPendingDraw()
{
    if (m_globalManager && m_globalManager->getEventDispatcher())
        m_globalManager->getEventDispatcher()->finishPendingDraw();
}

void VirovovuArea::mousePressEvent(QMouseEvent *event)
{
    // QWidget's own handler leaves the event ignored, so Qt offers it to the parent widget as
    // well.
    QWidget::mousePressEvent(event);
    if (!m_drawEnabled)
        return;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // A mouse press ends smart-pen writing.
    if (m_smartPenWriting) {
        m_smartPenWriting = false;
        finishPendingDraw();
    }
    // A right press ends pen writing above but is not dispatched itself.
    if (event->button() == Qt::LeftButton)
        dispatch(MousePress, event->pos(), event->button(), event->buttons());
}

void VirovovuArea::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_drawEnabled)
        return;
    // smartpenCursorMoveEvent moves the system pointer, which brings mouse moves of its own.
    // Dispatching them would add them to the stroke the pen is already feeding.
    if (!m_smartPenWriting)
        dispatch(MouseMove, event->pos(), event->button(), event->buttons());
    if (m_laserMode && m_roomData && m_roomData->isMouseMoveSync())
        moveLaser(Point(event->pos().x(), event->pos().y()));
}

void VirovovuArea::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (!m_drawEnabled)
        return;
    if (event->button() == Qt::LeftButton && !m_smartPenWriting)
        dispatch(MouseRelease, event->pos(), event->button(), event->buttons());
}

void VirovovuArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (!m_drawEnabled)
        return;
    // Qt sends this in place of the second press of the pair.
    dispatch(MouseDoubleClick, event->pos(), event->button(), event->buttons());
}

void VirovovuArea::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The next move inside the area shows it again through moveLaser.
    if (m_laserMode && m_laser)
        m_laser->hide();
}

void VirovovuArea::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    for (const QPointer<UserCursor> &cursor : qAsConst(m_userCursors)) {
        if (cursor)
            cursor->hide();
    }
}

void VirovovuArea::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
    // Ctrl must be the only modifier, so Ctrl+Shift+C is left to others.
    if (!m_clipboardKeys || !m_drawEnabled || event->modifiers() != Qt::ControlModifier)
        return;
    if (event->key() != Qt::Key_C && event->key() != Qt::Key_V)
        return;
    PageRender *page = currentPage();
    if (!page)
        return;
    if (event->key() == Qt::Key_C)
        page->copyImageDataToClipboard();
    else if (page->tryPasteImageFromClipboard() && m_areaCallback)
        m_areaCallback->onImagePasted();
}

// ---- smart pen ----

void VirovovuArea::smartpenDownEvent(int x, int y)
{
    if (!m_drawEnabled)
        return;
    // The pen takes over the pointer: whatever the mouse had begun is finished before the pen's
    // own press is sent, so the two do not mix in one stroke.
    m_smartPenWriting = true;
    finishPendingDraw();
    MouseAction record;
    record.action = MousePress;
    record.point = Point(x, y + m_scrollOffset);
    dispatchAction(record);
}

void VirovovuArea::smartpenDrawEvent(int x, int y)
{
    // Points that come before a pen-down belong to no stroke and are dropped.
    if (!m_drawEnabled || !m_smartPenWriting)
        return;
    MouseAction record;
    record.action = MouseMove;
    record.point = Point(x, y + m_scrollOffset);
    dispatchAction(record);
}

void VirovovuArea::smartpenUpEvent(int x, int y)
{
    // The writing flag stays set after the pen is lifted: the pen still owns the pointer.
    if (!m_drawEnabled || !m_smartPenWriting)
        return;
    MouseAction record;
    record.action = MouseRelease;
    record.point = Point(x, y + m_scrollOffset);
    dispatchAction(record);
}

void VirovovuArea::smartpenCursorMoveEvent(int x, int y)
{
    // Lets the system pointer follow the pen, once it has taken over.
    if (m_smartPenWriting)
        QCursor::setPos(mapToGlobal(QPoint(x, y)));
}

bool VirovovuArea::smartpenReconnect()
{
    SmartPenAdapter *pen = RobotSmartPenAdapter::instance();
    // The adapter's reconnect reports nothing: whether the pad is open afterwards is its result.
    pen->reconnectDevice();
    return pen->isDeviceOpen();
}

void VirovovuArea::smartpenDisconnect(QString devName)
{
    // A pen lost while it owns the pointer has its stroke finished, and the mouse can draw again
    // at once.
    if (m_smartPenWriting) {
        finishPendingDraw();
        m_smartPenWriting = false;
    }
    emit signal_smartpenDisconnect(devName);
}

void VirovovuArea::slot_onConnect(QString devName)
{
    // This slot and the ones after it pass a report on to the area's callback and do nothing while
    // none is set.
    if (m_areaCallback)
        m_areaCallback->onSmartpenConnect(devName);
}

void VirovovuArea::slot_onConnectFailed()
{
    if (m_areaCallback)
        m_areaCallback->onSmartpenConnectFailed();
}

void VirovovuArea::slot_onDisconnect(QString devName)
{
    if (m_areaCallback)
        m_areaCallback->onSmartpenDisconnect(devName);
}

void VirovovuArea::slot_onT8SActivateSucceed()
{
    if (m_areaCallback)
        m_areaCallback->onT8SActivateSucceed();
}

void VirovovuArea::slot_onT8SActivateFailed()
{
    if (m_areaCallback)
        m_areaCallback->onT8SActivateFailed();
}
