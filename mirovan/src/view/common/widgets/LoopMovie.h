#pragma once
// A movie that starts again each time it finishes, so a GIF with a finite loop count plays
// without end.
#include <QMovie>

class LoopMovie : public QMovie
{
    Q_OBJECT
public:
    explicit LoopMovie(QObject *parent = nullptr);

private slots:
    void palyend();
};
