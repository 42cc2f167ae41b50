#include "adapter/imsession/SplitRandomParts.h"

#include <QDebug>

#include <ctime>
#include <random>
#include <set>

int splitRandomParts(int total, int parts, std::vector<int> *result)
{
    if (total <= 0)
        return -1;
    if (parts <= 0)
        return -2;
    if (total < parts)
        return -3;
    if (!result)
        return -4;
    // Bounded: a count near a huge total would ask for gigabytes of parts.
    if (parts > kMaxRandomParts) {
        qWarning() << "splitRandomParts: refused" << parts << "parts, more than" << kMaxRandomParts;
        return -5;
    }
    // Seeded by the second: calls within one second with the same arguments agree.
    std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
    // parts - 1 distinct cuts among 1..total-1 by Floyd's selection: one draw per cut, however
    // close the count comes to the total.
    std::set<int> cuts = {0, total};
    const int range = total - 1;
    for (int j = range - (parts - 1) + 1; j <= range; ++j) {
        const int cut = std::uniform_int_distribution<int>(1, j)(generator);
        cuts.insert(cuts.count(cut) ? j : cut);
    }
    result->clear();
    for (auto it = std::next(cuts.begin()); it != cuts.end(); ++it)
        result->push_back(*it - *std::prev(it));
    return 0;
}
