#pragma once
// Nine-patch renderer: stretches a picture whose one-pixel border carries black guide pixels
// (top: stretchable columns, left: stretchable rows) to a target size, keeping the other parts
// unscaled, and draws the result with a QPainter.
#include <QImage>
#include <QSize>
#include <QVector>

#include <stdexcept>
#include <string>

class QPainter;

// Base of every error of the kit; what() names the problem.
class NinePatchException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The picture is null, smaller than 3 x 3, or lacks stretch guides on its top or left border.
class ExceptionNot9Patch : public NinePatchException
{
public:
    ExceptionNot9Patch();
};

// Target sizes below the minimum size, per axis or on both.
class ExceptionIncorrectWidth : public NinePatchException
{
public:
    ExceptionIncorrectWidth(int width, int minimumWidth);
};

class ExceptionIncorrectHeight : public NinePatchException
{
public:
    ExceptionIncorrectHeight(int height, int minimumHeight);
};

class ExceptionIncorrectWidthAndHeight : public NinePatchException
{
public:
    ExceptionIncorrectWidthAndHeight(const QSize &size, const QSize &minimumSize);
};

class NinePatch
{
public:
    // Reads the guide border and the pixels of the picture at once, so the picture need not
    // outlive the renderer; throws ExceptionNot9Patch.
    explicit NinePatch(const QImage *image);

    // The picture size less the guide border and the stretch bands.
    QSize minimumSize() const;
    // The picture without its guide border: the size drawn until a target size is set.
    QSize naturalSize() const;
    QSize targetSize() const;

    // Throws ExceptionIncorrectWidth, ExceptionIncorrectHeight or ExceptionIncorrectWidthAndHeight
    // below the minimum size. The stretched picture is prepared once per size.
    void setTargetSize(int width, int height);

    // Draws the stretched picture with its top-left corner at (x, y).
    void draw(QPainter &painter, int x, int y);

private:
    // One run of columns or rows of the picture's inner part: fixed or stretchable.
    struct Band
    {
        int start;
        int length;
        bool stretch;
    };
    static QVector<Band> readGuides(const QImage &border, bool horizontal, int count);
    static QVector<int> stretchedLengths(const QVector<Band> &bands, int target);
    void prepare();

    QImage inner_; // the picture without its guide border
    QVector<Band> columns_;
    QVector<Band> rows_;
    QSize minimum_;
    QSize target_;
    QImage prepared_; // null until prepared for target_
};
