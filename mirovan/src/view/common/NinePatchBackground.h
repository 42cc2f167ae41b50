#pragma once
// The nine-patch background of a frame: the loaded picture and the renderer built from it, kept
// and dropped together (the renderer refers to the picture). A missing or malformed picture is
// logged and leaves no background; a size below the picture's minimum skips the paint.
#include <QString>

#include <memory>

class NinePatch;
class QImage;
class QPainter;
class QSize;

class NinePatchBackground
{
public:
    NinePatchBackground() = default;
    explicit NinePatchBackground(const QString &path);

    // Replaces picture and renderer; an empty path only drops them.
    void load(const QString &path);
    void clear();
    bool isNull() const;

    std::shared_ptr<QImage> image() const { return image_; }
    std::shared_ptr<NinePatch> renderer() const { return renderer_; }

    // Stretches the picture to the size and draws it at (0, 0); a renderer error is logged
    // after the context ("Class::method:") and nothing is drawn.
    void paint(QPainter &painter, const QSize &size, const char *context) const;

private:
    std::shared_ptr<QImage> image_;
    std::shared_ptr<NinePatch> renderer_;
};
