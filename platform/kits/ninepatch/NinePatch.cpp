/*
 * Turns a picture with a guide border into a scaled one in two stages. Construction reads the top
 * and left borders into alternating fixed and stretch bands, keeps the inner pixels and derives
 * the minimum size from the fixed bands. Setting a target size only checks it and discards the
 * cached result; the next draw rebuilds that cache by painting each crossing of a column band and
 * a row band into its new rectangle. Later draws at the same size reuse it.
 */
#include "kits/ninepatch/NinePatch.h"

#include <QPainter>

#include <algorithm>

namespace {

bool isGuide(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

std::string sizeText(const QSize &size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

} // namespace

ExceptionNot9Patch::ExceptionNot9Patch()
    : NinePatchException("nine-patch: the image has no stretch guides on its top and left border")
{
}

ExceptionIncorrectWidth::ExceptionIncorrectWidth(int width, int minimumWidth)
    : NinePatchException("nine-patch: width " + std::to_string(width) + " is below the minimum width "
                         + std::to_string(minimumWidth))
{
}

ExceptionIncorrectHeight::ExceptionIncorrectHeight(int height, int minimumHeight)
    : NinePatchException("nine-patch: height " + std::to_string(height) + " is below the minimum height "
                         + std::to_string(minimumHeight))
{
}

ExceptionIncorrectWidthAndHeight::ExceptionIncorrectWidthAndHeight(const QSize &size, const QSize &minimumSize)
    : NinePatchException("nine-patch: size " + sizeText(size) + " is below the minimum size " + sizeText(minimumSize))
{
}

NinePatch::NinePatch(const QImage *image)
{
    if (!image || image->isNull() || image->width() < 3 || image->height() < 3)
        throw ExceptionNot9Patch();
    const QImage argb = image->convertToFormat(QImage::Format_ARGB32);
    columns_ = readGuides(argb, true, argb.width() - 2);
    rows_ = readGuides(argb, false, argb.height() - 2);
    auto hasStretch = [](const QVector<Band> &bands) {
        return std::any_of(bands.begin(), bands.end(), [](const Band &b) { return b.stretch; });
    };
    // stretchedLengths relies on this too, as it divides by the total length of the stretch bands.
    if (!hasStretch(columns_) || !hasStretch(rows_))
        throw ExceptionNot9Patch();

    inner_ = argb.copy(1, 1, argb.width() - 2, argb.height() - 2)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto fixedLength = [](const QVector<Band> &bands) {
        int length = 0;
        for (const Band &b : bands)
            length += b.stretch ? 0 : b.length;
        return length;
    };
    minimum_ = QSize(fixedLength(columns_), fixedLength(rows_));
    target_ = inner_.size();
}

QVector<NinePatch::Band> NinePatch::readGuides(const QImage &image, bool horizontal, int count)
{
    QVector<Band> bands;
    for (int i = 0; i < count; ++i) {
        // Border pixel i + 1 belongs to inner pixel i, so band starts index inner_ directly and
        // the corner pixels are not read.
        const QRgb pixel = horizontal ? image.pixel(i + 1, 0) : image.pixel(0, i + 1);
        const bool stretch = isGuide(pixel);
        // Neighbours of the same kind merge: guides over inner columns 4 and 5 of 10 give fixed 0
        // to 3, stretch 4 to 5 and fixed 6 to 9.
        if (!bands.isEmpty() && bands.last().stretch == stretch)
            ++bands.last().length;
        else
            bands.append({i, 1, stretch});
    }
    return bands;
}

QSize NinePatch::minimumSize() const
{
    return minimum_;
}

QSize NinePatch::naturalSize() const
{
    return inner_.size();
}

QSize NinePatch::targetSize() const
{
    return target_;
}

void NinePatch::setTargetSize(int width, int height)
{
    const bool narrow = width < minimum_.width();
    const bool low = height < minimum_.height();
    if (narrow && low)
        throw ExceptionIncorrectWidthAndHeight(QSize(width, height), minimum_);
    if (narrow)
        throw ExceptionIncorrectWidth(width, minimum_.width());
    if (low)
        throw ExceptionIncorrectHeight(height, minimum_.height());
    // Reached only by valid sizes; a rejected one has thrown before anything changed, so the
    // earlier target and its cache stay in use.
    const QSize size(width, height);
    if (size == target_)
        return;
    target_ = size;
    prepared_ = QImage();
}

// The lengths of the bands at the target length: fixed bands keep theirs, the stretchable ones
// share the rest in proportion to their own lengths, the rounding spread so that they add up.
QVector<int> NinePatch::stretchedLengths(const QVector<Band> &bands, int target)
{
    int fixed = 0;
    int stretchable = 0;
    for (const Band &b : bands)
        (b.stretch ? stretchable : fixed) += b.length;
    const qint64 extra = target - fixed;
    QVector<int> lengths;
    qint64 before = 0;
    qint64 given = 0;
    for (const Band &b : bands) {
        if (!b.stretch) {
            lengths.append(b.length);
            continue;
        }
        before += b.length;
        // Rounding the running total instead of each share makes the parts add up: with 10 extra
        // pixels for bands of 1 and 2, the totals are 3 and 10, so the bands get 3 and 7. The
        // product is taken in 64 bits because it could overflow an int.
        const qint64 upTo = extra * before / stretchable;
        lengths.append(int(upTo - given));
        given = upTo;
    }
    return lengths;
}

void NinePatch::prepare()
{
    if (target_ == inner_.size()) {
        prepared_ = inner_;
        return;
    }
    prepared_ = QImage(target_, QImage::Format_ARGB32_Premultiplied);
    prepared_.fill(Qt::transparent);
    // Possible when an axis has no fixed band, as its minimum is then 0; there is nothing to paint
    // on.
    if (target_.isEmpty())
        return;
    const QVector<int> widths = stretchedLengths(columns_, target_.width());
    const QVector<int> heights = stretchedLengths(rows_, target_.height());
    QPainter painter(&prepared_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    int y = 0;
    for (int r = 0; r < rows_.size(); ++r) {
        int x = 0;
        for (int c = 0; c < columns_.size(); ++c) {
            // A stretch band can shrink to nothing, as at the minimum size, and is then skipped.
            if (widths.at(c) > 0 && heights.at(r) > 0) {
                const QRect source(columns_.at(c).start, rows_.at(r).start, columns_.at(c).length, rows_.at(r).length);
                painter.drawImage(QRect(x, y, widths.at(c), heights.at(r)), inner_, source);
            }
            x += widths.at(c);
        }
        y += heights.at(r);
    }
}

void NinePatch::draw(QPainter &painter, int x, int y)
{
    // Null on the first draw and after a change of target size.
    if (prepared_.isNull() || prepared_.size() != target_)
        prepare();
    painter.drawImage(x, y, prepared_);
}
