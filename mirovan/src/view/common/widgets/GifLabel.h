#pragma once
// A label that plays an animated GIF on demand, restarting it whenever it ends.
#include <QLabel>

class LoopMovie;

class GifLabel : public QLabel
{
    Q_OBJECT
public:
    explicit GifLabel(QWidget *parent = nullptr);
    ~GifLabel() override;

    // Read by the first setPlaying() only; later changes do not reach the movie.
    void setGifPath(const QString &path);
    // The first call creates the movie, scaled to the label's size at that moment.
    void setPlaying(bool play);
    LoopMovie *loopMovie() const { return movie_; }

private:
    QString gifPath_;
    LoopMovie *movie_ = nullptr; // child
};
