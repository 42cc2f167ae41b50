#pragma once
// The network quality shared with the class board: 0 good to 3 bad (the network popup's
// quality number minus 1).
#include <QMetaType>

enum NetworkQuality {
    NetworkQualityGood = 0,
    NetworkQualityFair = 1,
    NetworkQualityPoor = 2,
    NetworkQualityBad = 3,
};

Q_DECLARE_METATYPE(NetworkQuality)
