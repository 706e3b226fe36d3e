#pragma once

namespace core {

// libsodium's start-up, run once before its first use; throws std::runtime_error
// when the library cannot start.
void ensureSodium();

} // namespace core
