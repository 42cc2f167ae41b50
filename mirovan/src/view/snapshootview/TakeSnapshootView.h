#pragma once
// The screenshot window: freezes the primary screen, lets the user drag out a region on the
// selection mask and sends it (to the chat, or into the whiteboard for the provider "dablo") or
// saves it to the desktop. The class board creates one on the first request and calls
// setProvider("im" or "dablo") for each.
#include <QMainWindow>
#include <QPixmap>
#include <functional>

class QLabel;
class SnapMaskFrame;

class TakeSnapshootView : public QMainWindow
{
    Q_OBJECT
public:
    // The primary screen: its logical size and device pixel ratio.
    struct ScreenFacts
    {
        QSize size;
        double devicePixelRatio = 1.0;
    };
    // Grabs the logical rectangle of the desktop; the picture has the device's pixels.
    using GrabSource = std::function<QPixmap(int x, int y, int width, int height)>;
    using ScreenSource = std::function<ScreenFacts()>;

    explicit TakeSnapshootView(QWidget *parent = nullptr);

    void setProvider(const QString &provider);
    QString provider() const { return provider_; }
    // The real screen and desktop grab unless replaced (offscreen grabs are blank).
    void setGrabSource(GrabSource grab) { grab_ = std::move(grab); }
    void setScreenSource(ScreenSource screen) { screen_ = std::move(screen); }

    bool saveCapturedImageToTemp(const QPoint &start, const QPoint &end, QString &fileName, QString &localPath);
    bool saveCapturedImage(const QPoint &start, const QPoint &end, const QString &path);
    SnapMaskFrame *mask() const { return mask_; }
    QPixmap frozenScreen() const;

private slots:
    void selectSnapResult(QPoint start, QPoint end);
    void snapsavetoLocal(QPoint start, QPoint end);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void endCapture();
    void track(const char *event) const;

    SnapMaskFrame *mask_ = nullptr;
    QLabel *image_ = nullptr;
    QString provider_;
    GrabSource grab_;
    ScreenSource screen_;
};
