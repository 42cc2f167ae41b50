#pragma once
// The repeat-and-freeze state of one report key: reports closer than the period count as
// repeats; at the repeat limit the key freezes, and the first report after the freeze time
// passes again. Kept by value in its owner's table; one owner, one thread.
#include <QMap>
#include <QString>

#include <functional>

struct LoopPeriodFilter
{
    int period = 10000;
    int repeatLimit = 3;
    int repeatCount = 0;
    qint64 freezeMs = 60000;
    qint64 frozenAt = 0;
    qint64 lastReport = 0;
    bool frozen = false;

    bool isPass();
    void judgeFrozen();
    void judgeUnFrozen();

    // Milliseconds since the epoch; tests set their own clock.
    static std::function<qint64()> &clock();
};

using LoopPeriodFilterMap = QMap<QString, LoopPeriodFilter>;
