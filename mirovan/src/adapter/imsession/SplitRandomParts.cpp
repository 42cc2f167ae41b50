#include "adapter/imsession/SplitRandomParts.h"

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
    // Seeded by the second: calls within one second with the same arguments agree.
    std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
    std::set<int> cuts = {0, total};
    if (total > 1) {
        std::uniform_int_distribution<int> draw(1, total - 1);
        while (cuts.size() < static_cast<size_t>(parts) + 1)
            cuts.insert(draw(generator));
    }
    result->clear();
    for (auto it = std::next(cuts.begin()); it != cuts.end(); ++it)
        result->push_back(*it - *std::prev(it));
    return 0;
}
