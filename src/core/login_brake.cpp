#include "core/login_brake.h"
#include <algorithm>

namespace core {

int loginDelayMs(int failures, int baseMs)
{
    if (failures <= 0 || baseMs <= 0) return 0;
    long long wait = baseMs;
    for (int i = 1; i < failures && wait < kLoginMaxDelayMs; ++i) wait *= 2;
    return int(std::min<long long>(wait, kLoginMaxDelayMs));
}

} // namespace core
