#pragma once
// Two workstations saving at the same moment, many times over: each side has
// its own connection and thread, and both start each round together. Counts
// the saves that failed and keeps the first failure's text. No timing is
// asserted: only outcomes.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include <array>
#include <atomic>
#include <barrier>
#include <exception>
#include <functional>
#include <latch>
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

// One round of two saves at once, for tests that drive each side themselves:
// side(i, start) runs on its own thread for i = 0 and 1, does what it needs
// before its save, calls start() and saves; both sides leave start() together.
// A side's error is the text it returns (a refusal) or the text of what it
// threw; empty when it saved.
using PairSide = std::function<QString(int side, const std::function<void()>& start)>;

inline std::array<QString, 2> saveTwoAtOnce(const PairSide& side)
{
    std::latch together(2);
    std::array<QString, 2> errors;
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            bool started = false;
            const std::function<void()> start = [&] {
                started = true;
                together.arrive_and_wait();
            };
            try {
                errors[size_t(i)] = side(i, start);
            } catch (const std::exception& e) {
                errors[size_t(i)] = QString::fromUtf8(e.what());
            }
            // A side that failed before its start must not hold the other back.
            if (!started) together.count_down();
        });
    for (std::thread& t : threads) t.join();
    return errors;
}

// The failed sides over many rounds, and the first failure's text.
struct PairFailures {
    int count = 0;
    QString first;
    // Adds a round's errors; true when both sides saved.
    bool add(const std::array<QString, 2>& errors)
    {
        for (const QString& e : errors)
            if (!e.isEmpty()) {
                ++count;
                if (first.isEmpty()) first = e;
            }
        return errors[0].isEmpty() && errors[1].isEmpty();
    }
};

} // namespace testsupport
