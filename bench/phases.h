#pragma once
// Phases of a list benchmark: each run of a phase timed, with the statements
// it sent, the rows it saw and its peak resident memory; the median reported
// beside a baseline. And the baseline itself: a statement streamed through the
// C API with nothing kept.
#include "memoria.h"
#include "platform/db/connection.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mysql.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Phase {
    std::vector<double> t;
    double peak = 0;
    uint64_t statements = 0;
    long rows = 0;
};

inline void measure(Phase& f, const std::function<long()>& runs)
{
    resetPeak();
    const uint64_t s0 = db::Connection::statementsSent();
    const auto t0 = Clock::now();
    f.rows = runs();
    f.t.push_back(ms(Clock::now() - t0));
    f.statements = db::Connection::statementsSent() - s0;
    f.peak = std::max(f.peak, peakMb());
}

// `base` is the baseline's median; 0 prints no ratio.
inline void printPhase(const char* what, const Phase& f, double base)
{
    if (f.t.empty()) return;
    std::printf("  %-58s median %8.1f ms  %7ld rows  %5llu statements  peak %6.0f MB", what, median(f.t), f.rows,
                (unsigned long long)f.statements, f.peak);
    if (base > 0) std::printf("  (%.2fx the C API statement)", median(f.t) / base);
    std::printf("\n");
}

// Streams the rows of `sql` through the C API and drops them.
inline long streamed(db::Connection& c, const QByteArray& sql)
{
    MYSQL* m = c.handle();
    db::Connection::countStatement();
    if (mysql_real_query(m, sql.constData(), (unsigned long)sql.size()) != 0) c.throwLast();
    MYSQL_RES* res = mysql_use_result(m);
    long n = 0;
    while (mysql_fetch_row(res)) ++n;
    mysql_free_result(res);
    return n;
}

} // namespace bench
