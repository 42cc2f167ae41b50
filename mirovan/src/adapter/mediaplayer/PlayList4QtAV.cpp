/*
 * Holds media entries in a string list with one current index, where -1 stands for none; clearing
 * puts the index back without a signal, so choosing entry 0 afterwards counts as a change again.
 */
#include "adapter/mediaplayer/PlayList4QtAV.h"

PlayList4QtAV::PlayList4QtAV(QObject *parent)
    : QObject(parent)
{
}

bool PlayList4QtAV::clear()
{
    entries_.clear();
    currentIndex_ = -1;
    return true;
}

QString PlayList4QtAV::currentMedia() const
{
    if (currentIndex_ < 0 || currentIndex_ >= entries_.size())
        return QString();
    return entries_.at(currentIndex_);
}

bool PlayList4QtAV::addMedia(const QString &entry)
{
    entries_.append(entry);
    return true;
}

void PlayList4QtAV::setCurrentIndex(int index)
{
    if (entries_.isEmpty() || index < 0 || index >= entries_.size() || index == currentIndex_)
        return;
    currentIndex_ = index;
    emit currentIndexChanged(index);
}
