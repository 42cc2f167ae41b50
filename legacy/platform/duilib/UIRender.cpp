/*
 * Draws for the controls on the QPainter behind an HDC: rectangles, lines, plain and marked-up
 * text, and pictures named by a description string. Nothing is painted without a painter, though
 * the text methods can still measure under DT_CALCRECT and write the size back into rc. Marked-up
 * text goes through parseMarkup, which yields a flat list of runs that DrawHtmlText lays on lines
 * and then paints. Pictures come from the manager's GetImage and are altered on a copy. No state
 * is kept between calls, and changes to the painter sit between save and restore.
 */
#include "duilib/UIRender.h"

#include "duilib/UIManager.h"

#include <QColor>
#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QtWidgets/qdrawutil.h>

#include <cmath>

namespace DuiLib {

namespace {

QColor argb(DWORD c)
{
    return QColor::fromRgba(QRgb(c));
}

// "key='value' key2='value2'" into pairs; a value without quotes ends at the next space.
QList<QPair<QString, QString>> descriptionItems(const QString &text)
{
    QList<QPair<QString, QString>> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        const int keyStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        if (i >= n || text.at(i) != QLatin1Char('=')) {
            if (!key.isEmpty())
                out.append({key, QString()});
            continue;
        }
        ++i;
        QString value;
        // A space right after '=' gives an empty value: "a= 'b'" yields the key a with nothing,
        // and then 'b', quotes included, as a key of its own.
        if (i < n && (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"'))) {
            const QChar quote = text.at(i++);
            const int end = text.indexOf(quote, i);
            // A quote that is never closed takes the rest of the text, since mid with -1 reads to
            // the end.
            value = text.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? n : end + 1;
        } else {
            const int start = i;
            while (i < n && !text.at(i).isSpace())
                ++i;
            value = text.mid(start, i - start);
        }
        out.append({key, value});
    }
    return out;
}

} // namespace

void CRenderEngine::DrawColor(HDC hDC, const RECT &rc, DWORD color)
{
    QPainter *p = painterOfDC(hDC);
    if (!p || (color >> 24) == 0)
        return;
    p->fillRect(toQRect(rc), argb(color));
}

// The frame lies inside rc, as four filled strips of the given thickness. QRect::bottom() and
// right() are the last row and column inside, hence the + 1: with top 0, height 10 and size 2,
// bottom() is 9 and the lower strip starts at row 8.
void CRenderEngine::DrawRect(HDC hDC, const RECT &rc, int size, DWORD color)
{
    QPainter *p = painterOfDC(hDC);
    if (!p || size <= 0)
        return;
    const QRect r = toQRect(rc);
    const QColor c = argb(color);
    p->fillRect(QRect(r.left(), r.top(), r.width(), size), c);
    p->fillRect(QRect(r.left(), r.bottom() - size + 1, r.width(), size), c);
    p->fillRect(QRect(r.left(), r.top(), size, r.height()), c);
    p->fillRect(QRect(r.right() - size + 1, r.top(), size, r.height()), c);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT &rc, int size, DWORD color, int style)
{
    QPainter *p = painterOfDC(hDC);
    if (!p)
        return;
    static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                           Qt::DashDotDotLine, Qt::NoPen};
    // A style outside 0 to 5 falls back to solid, which also keeps the index inside the table.
    Qt::PenStyle penStyle = style >= 0 && style <= 5 ? kStyles[style] : Qt::SolidLine;
    if (size > 1 && penStyle != Qt::NoPen)
        penStyle = Qt::SolidLine;
    p->save();
    p->setPen(QPen(argb(color), qMax(1, size), penStyle));
    p->drawLine(rc.left, rc.top, rc.right, rc.bottom);
    p->restore();
}

DWORD CRenderEngine::AdjustColor(DWORD color, short H, short S, short L)
{
    // The neutral setting returns the input bit for bit, without the rounding of a trip through
    // HSL.
    if (H == 180 && S == 100 && L == 100)
        return color;
    const QColor in = QColor::fromRgba(color);
    // Greys have no hue and Qt reports -1 for them, so they count as 0. Adding 360 before fmod
    // keeps a backward turn positive: hue 10 with H 150 gives -20, then 340.
    qreal hue = qMax<qreal>(in.hslHueF(), 0) * 360 + (H - 180);
    hue = std::fmod(hue + 360, 360);
    const qreal saturation = qBound<qreal>(0, in.hslSaturationF() * S / 100, 1);
    const qreal lightness = qBound<qreal>(0, in.lightnessF() * L / 100, 1);
    const QColor out = QColor::fromHslF(hue / 360, saturation, lightness, in.alphaF());
    return DWORD(out.rgba());
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI *manager, RECT &rc, LPCTSTR text, DWORD color, int font, UINT style)
{
    // The painter is tested only after the DT_CALCRECT branch, so text can be measured without
    // one.
    QPainter *p = painterOfDC(hDC);
    if (!text)
        return;
    const QString s = QString::fromWCharArray(text);
    const QFont f = manager ? manager->GetFont(font) : QFont();
    int flags = 0;
    flags |= (style & DT_CENTER) ? Qt::AlignHCenter : ((style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    // As in User32, DT_BOTTOM holds only for a single line: wrapped text starts at the top.
    const bool bottom = (style & DT_BOTTOM) && (style & DT_SINGLELINE);
    flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (bottom ? Qt::AlignBottom : Qt::AlignTop);
    if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE))
        flags |= Qt::TextWordWrap;
    const QRect r = toQRect(rc);
    const QFontMetrics fm(f);
    QString shown = s;
    if (style & DT_SINGLELINE)
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Shortening comes before measuring, so DT_CALCRECT with DT_END_ELLIPSIS reports the shortened
    // text, and rc must already have its real width.
    if (style & DT_END_ELLIPSIS)
        shown = fm.elidedText(shown, Qt::ElideRight, r.width());
    if (style & DT_CALCRECT) {
        // Only the size of the result is used, so alignment inside the huge box does not matter.
        // Wrapped text is measured at the width rc came with and grows downward.
        const QRect b = fm.boundingRect(QRect(r.left(), r.top(), (style & DT_SINGLELINE) ? 100000 : qMax(1, r.width()), 100000),
                                        flags, shown);
        rc.right = rc.left + b.width();
        rc.bottom = rc.top + b.height();
        return;
    }
    if (!p)
        return;
    p->save();
    p->setFont(f);
    p->setPen(argb(color));
    p->drawText(r, flags, shown);
    p->restore();
}

QString CRenderEngine::EscapeHtmlText(const QString &text)
{
    // An opener whose tag holds another opener prints as itself, and the empty tag after it
    // prints nothing: "{{}" shows "{", "<<>" shows "<".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('{'))
            out += QLatin1String("{{}");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("<<>");
        else
            out += c;
    }
    return out;
}

// Gathers plain characters in pending and closes them into a run, under the style in force, when a
// tag is met. A style tag pushes the present style, and a closing tag pops the latest one whatever
// its name: in "{b}x{i}y{/b}z" the {/b} ends the italic, so z is still bold.
QList<TextRun> CRenderEngine::parseMarkup(const QString &text)
{
    QList<TextRun> runs;
    TextRun state;
    QList<TextRun> stack; // the state before each open tag
    QString pending;
    // Must run before state changes, or the text gathered so far would take the style of the tag
    // that follows it.
    auto flush = [&] {
        if (!pending.isEmpty()) {
            TextRun r = state;
            r.text = pending;
            r.lineBreak = false;
            r.gap = 0;
            runs.append(r);
            pending.clear();
        }
    };
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('{') && c != QLatin1Char('<')) {
            pending += c;
            continue;
        }
        const QChar close = c == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char('>');
        const int end = text.indexOf(close, i + 1);
        // A tag must close with its own kind of bracket, at most 512 characters on and with no
        // second opener of that kind inside. In "a < b" there is no '>', so the '<' prints.
        if (end < 0 || end - i > 512 || text.mid(i + 1, end - i - 1).contains(c)) {
            pending += c; // no tag: the character itself
            continue;
        }
        const QString tag = text.mid(i + 1, end - i - 1).trimmed();
        i = end;
        flush();
        if (tag.isEmpty())
            continue;
        if (tag.startsWith(QLatin1Char('/'))) {
            if (!stack.isEmpty())
                state = stack.takeLast();
            continue;
        }
        const QChar kind = tag.at(0).toLower();
        const QString arg = tag.mid(1).trimmed();
        switch (kind.unicode()) {
        case 'n':
            if (tag.size() == 1) {
                TextRun br;
                br.lineBreak = true;
                runs.append(br);
            }
            continue;
        case 'x': {
            TextRun gap;
            gap.gap = qBound(0, arg.toInt(), 4096);
            runs.append(gap);
            continue;
        }
        case 'p':
            continue; // paragraphs lay out as lines here
        default:
            break;
        }
        if (stack.size() >= 64)
            continue; // nesting past what any skin needs is ignored
        stack.append(state);
        switch (kind.unicode()) {
        case 'b': state.bold = true; break;
        case 'i': state.italic = true; break;
        case 'u': state.underline = true; break;
        case 'c': state.color = parseColor(arg); break;
        case 'f': state.font = arg.toInt(); break;
        // A link without a target gets a space, so that it still counts as a link where an empty
        // string means none; DrawHtmlText trims it, and the caller gets an empty target.
        case 'a': state.link = arg.isEmpty() ? QStringLiteral(" ") : arg; break;
        default: stack.removeLast(); break; // unknown: nothing
        }
    }
    flush();
    return runs;
}

// Places the runs first with y left at 0, because a line's height and width are known only after
// its last run; alignment, drawing and the link list follow in a second pass. Links are listed
// even without a painter, but not under DT_CALCRECT, which returns before that pass.
void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI *manager, RECT &rc, LPCTSTR text, DWORD color,
                                 QList<QPair<QRect, QString>> *links, int font, UINT style, int hoverLink)
{
    if (links)
        links->clear();
    if (!text)
        return;
    QPainter *p = painterOfDC(hDC);
    const QList<TextRun> runs = parseMarkup(QString::fromWCharArray(text));
    const QRect area = toQRect(rc);
    // One pass lays the runs on lines (breaking at {n} and, with DT_WORDBREAK, at the right edge).
    struct Placed
    {
        QRect rect;
        TextRun run;
        QFont font;
    };
    // lines and heights grow together, one height per line, and start with one empty line so that
    // last() is valid. A line that gets no run keeps height 0.
    QList<QList<Placed>> lines{{}};
    QList<int> heights{0};
    int x = area.left();
    for (const TextRun &run : runs) {
        if (run.lineBreak) {
            lines.append(QList<Placed>());
            heights.append(0);
            x = area.left();
            continue;
        }
        if (run.gap) {
            x += run.gap;
            continue;
        }
        QFont f = manager ? manager->GetFont(run.font >= 0 ? run.font : font) : QFont();
        if (run.bold)
            f.setBold(true);
        if (run.italic)
            f.setItalic(true);
        if (run.underline || !run.link.isEmpty())
            f.setUnderline(true);
        const QFontMetrics fm(f);
        const int w = fm.horizontalAdvance(run.text);
        // A run moves to the next line whole and is not split: with 100 pixels of width, a run of
        // 60 followed by one of 50 puts the second on a new line. The x > area.left() test keeps a
        // run that already starts a line where it is, however wide.
        if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE) && x > area.left() && x + w > area.right() + 1) {
            lines.append(QList<Placed>());
            heights.append(0);
            x = area.left();
        }
        lines.last().append(Placed{QRect(x, 0, w, fm.height()), run, f});
        heights.last() = qMax(heights.last(), fm.height());
        x += w;
    }
    int total = 0;
    for (int h : heights)
        total += h;
    int y = area.top();
    if (style & DT_VCENTER)
        y = area.top() + (area.height() - total) / 2;
    else if (style & DT_BOTTOM)
        y = area.bottom() + 1 - total;
    if (style & DT_CALCRECT) {
        int widest = 0;
        for (const auto &line : lines)
            if (!line.isEmpty())
                widest = qMax(widest, line.last().rect.right() + 1 - area.left());
        rc.right = rc.left + widest;
        rc.bottom = rc.top + total;
        return;
    }
    int linkIndex = 0;
    for (int li = 0; li < lines.size(); ++li) {
        const auto &line = lines.at(li);
        const int width = line.isEmpty() ? 0 : line.last().rect.right() + 1 - area.left();
        int dx = 0;
        if (style & DT_CENTER)
            dx = (area.width() - width) / 2;
        else if (style & DT_RIGHT)
            dx = area.width() - width;
        for (const Placed &placed : line) {
            const QRect r(placed.rect.left() + dx, y + heights.at(li) - placed.rect.height(), placed.rect.width(),
                          placed.rect.height());
            const bool link = !placed.run.link.isEmpty();
            // The index counts link runs in the order they are appended to *links, so hoverLink
            // means the same entry the caller found there. A style change inside a link makes
            // several entries: "{a t}one{b}two{/b}{/a}" gives two.
            const bool hovered = link && linkIndex == hoverLink;
            const DWORD linkColor = !manager ? 0xFF0000FF
                                    : hovered ? manager->GetDefaultLinkHoverFontColor()
                                              : manager->GetDefaultLinkFontColor();
            const DWORD c = link && !placed.run.color ? linkColor : (placed.run.color ? placed.run.color : color);
            if (p) {
                p->save();
                p->setClipRect(area);
                p->setFont(placed.font);
                p->setPen(argb(c));
                p->drawText(r, Qt::AlignLeft | Qt::AlignTop, placed.run.text);
                p->restore();
            }
            if (links && link)
                links->append({r, placed.run.link.trimmed()});
            if (link)
                ++linkIndex;
        }
        y += heights.at(li);
    }
}

// False means there was no picture to draw: no description, no manager, no file name or no image
// under it. True means the picture was found, even when nothing was painted for want of a painter
// or of a visible area.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI *manager, const RECT &rcItem, const RECT &, LPCTSTR image,
                                    LPCTSTR modify)
{
    if (!image || !*image || !manager)
        return false;
    QString file;
    QRect source, dest;
    RECT corner{};
    int fade = 255;
    DWORD mask = 0;
    // modify comes after image, so its items override equal keys: fade='255' in image and
    // fade='128' in modify give 128.
    const QString text = QString::fromWCharArray(image) + QLatin1Char(' ') + (modify ? QString::fromWCharArray(modify) : QString());
    const auto items = descriptionItems(text);
    if (!text.contains(QLatin1Char('='))) {
        file = text.trimmed();
    } else {
        for (const auto &item : items) {
            const QString key = item.first.toLower();
            if (key == QLatin1String("file") || key == QLatin1String("res"))
                file = item.second;
            else if (key == QLatin1String("source"))
                source = toQRect(parseRect(item.second));
            else if (key == QLatin1String("dest"))
                dest = toQRect(parseRect(item.second));
            else if (key == QLatin1String("corner"))
                corner = parseRect(item.second);
            else if (key == QLatin1String("fade"))
                fade = qBound(0, item.second.toInt(), 255);
            else if (key == QLatin1String("mask"))
                mask = parseColor(item.second);
        }
    }
    if (file.isEmpty())
        return false;
    const QImage *img = manager->GetImage(file);
    if (!img)
        return false;
    // QImage shares its pixels until they are written to; scanLine detaches this copy, so the
    // manager's image keeps its mask colour.
    QImage picture = *img;
    if (mask) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        // The mask is compared on red, green and blue alone, with both sides made opaque, and
        // matching pixels become fully transparent. This comes before any scaling, which would
        // blend the mask colour into its neighbours and spoil the exact match.
        const QRgb key = QRgb(mask) | 0xFF000000u;
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if ((line[x] | 0xFF000000u) == key)
                    line[x] = 0;
        }
    }
    if (source.isEmpty())
        source = picture.rect();
    source = source.intersected(picture.rect());
    const QRect item = toQRect(rcItem);
    // dest counts from the item's corner: an item at 10,20 and dest='5,5,25,25' give a target at
    // 15,25. A dest reaching outside is cut to the item, and the picture is then scaled into what
    // remains.
    QRect target = dest.isEmpty() ? item : dest.translated(item.topLeft()).intersected(item);
    QPainter *p = painterOfDC(hDC);
    if (!p || target.isEmpty() || source.isEmpty())
        return true;
    p->save();
    p->setOpacity(fade / 255.0);
    const QPixmap pix = QPixmap::fromImage(picture.copy(source));
    if (corner.left || corner.top || corner.right || corner.bottom) {
        const QMargins m(corner.left, corner.top, corner.right, corner.bottom);
        qDrawBorderPixmap(p, target, m, pix, pix.rect(), m, QTileRules(Qt::StretchTile));
    } else {
        p->drawPixmap(target, pix);
    }
    p->restore();
    return true;
}

} // namespace DuiLib
