#pragma once
// Two workstations saving at the same moment, many times over: each side has
// its own connection and thread, and both start each round together. Counts
// the saves that failed and keeps the first failure's text. No timing is
// asserted: only outcomes.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include <atomic>
#include <barrier>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

struct PairsOutcome {
    int failures = 0;
    QString firstError;
};

// side(conn, round) runs one save of that side for the round.
inline PairsOutcome savePairs(const db::ConnectionParams& params, int rounds,
                              const std::function<void(db::Connection&, int)>& a,
                              const std::function<void(db::Connection&, int)>& b)
{
    std::barrier sync(2);
    std::atomic<int> failures{0};
    std::mutex mu;
    QString first;
    const auto run = [&](const std::function<void(db::Connection&, int)>& side, const char* name) {
        db::Connection c(QString::fromLatin1(name), db::OnLostConnection::Report);
        c.setParams(params);
        for (int i = 0; i < rounds; ++i) {
            sync.arrive_and_wait();
            try {
                side(c, i);
            } catch (const db::Error& e) {
                ++failures;
                const std::lock_guard<std::mutex> l(mu);
                if (first.isEmpty()) first = QStringLiteral("%1: %2").arg(e.code()).arg(e.message());
            }
        }
    };
    std::thread ta(run, std::cref(a), "puesto-a");
    std::thread tb(run, std::cref(b), "puesto-b");
    ta.join();
    tb.join();
    return {failures.load(), first};
}

} // namespace testsupport
