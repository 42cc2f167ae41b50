/*
 * Keeps the last record stored under each key in one shared map and answers unknown keys with a
 * default record.
 */
#include "view/replayer/CPlayPosRecorder.h"

CPlayPosRecorder *CPlayPosRecorder::instance()
{
    static CPlayPosRecorder recorder;
    return &recorder;
}

void CPlayPosRecorder::setRecord(const QString &key, const PlayPosRecord &record)
{
    records_.insert(key, record);
}

PlayPosRecord CPlayPosRecorder::getRecord(const QString &key) const
{
    return records_.value(key);
}
