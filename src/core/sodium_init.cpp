/*
 * Starts libsodium once and keeps the result, so later calls throw too after a failure.
 */
#include "core/sodium_init.h"
#include <sodium.h>
#include <stdexcept>

namespace core {

void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not start");
}

} // namespace core
