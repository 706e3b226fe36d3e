#include "core/password_hash.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// An unknown user is checked against a hash of no one's password: one hash
// run, the first of a run included (a fresh process, where that hash does not
// exist yet), with the parameters of the stored hashes, so its time is theirs.
TEST(PasswordHash, NoOnesPasswordCostsOneHashRunFromTheFirstLogin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const unsigned long long before = core::passwordHashRuns();
            core::spendPasswordCheck(QStringLiteral("adivina"));
            core::spendPasswordCheck(QStringLiteral("otra"));
            std::_Exit(int(core::passwordHashRuns() - before));
        },
        ::testing::ExitedWithCode(2), "");

    // Its cost is that of a stored hash (hashPassword's parameters): about the same time.
    const QString stored = core::hashPassword(QStringLiteral("secreta"));
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    // The quickest of a few runs each, taken in turns: the least disturbed by other work.
    double known = 1e9, unknown = 1e9;
    const auto seconds = [](auto&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < 4; ++i) {
        known = std::min(known, seconds([&] { core::verifyPassword(stored, QStringLiteral("otra")); }));
        unknown = std::min(unknown, seconds([] { core::spendPasswordCheck(QStringLiteral("otra")); }));
    }
    EXPECT_GT(unknown, known / 2) << known << " s for a stored hash";
    EXPECT_LT(unknown, known * 2) << known << " s for a stored hash";
}

} // namespace
