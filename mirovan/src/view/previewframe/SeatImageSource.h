#pragma once
// A still-picture source of a seat (source type 3): hands out its current picture as a newly
// allocated image that the caller deletes.
#include <QImage>
#include <QObject>

class SeatImageSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QImage *currentImage() = 0;
};
