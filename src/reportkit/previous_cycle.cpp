/*
 * Finds the cycle before a chosen one by its place in the list and gives the text to show when
 * there is none.
 */
#include "reportkit/previous_cycle.h"

namespace reports {

QString CycleChoice::refusal() const
{
    switch (outcome) {
    case Outcome::Chosen: return QString();
    case Outcome::NoCycle: return kNoCycleChosen;
    case Outcome::NoPrevious: return kNoPreviousCycle;
    }
    return QString();
}

CycleChoice previousCycle(const QStringList& items, int index)
{
    CycleChoice c;
    if (index <= 0 || index >= items.size()) return c;
    c.cycle = items.at(index);
    // With a placeholder, 2024 and 2023, index 1 gives 2024 and 2023; index 2 is the last, so
    // cycle is set but previous stays empty.
    if (index + 1 >= items.size()) {
        c.outcome = CycleChoice::Outcome::NoPrevious;
        return c;
    }
    c.outcome = CycleChoice::Outcome::Chosen;
    c.previous = items.at(index + 1);
    return c;
}

} // namespace reports
