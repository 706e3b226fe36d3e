#pragma once
// Peak resident memory of this process, per phase of a benchmark: resetPeak()
// starts a phase (Linux: freed memory is given back, then the kernel's
// high-water mark is cleared), peakMb() reads the mark since then.
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <malloc.h>

namespace bench {

inline void resetPeak()
{
    // What earlier phases freed goes back to the system first, or it would
    // count in this phase's peak.
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

inline double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

inline double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The machine's load (1, 5 and 15 minutes), printed beside a run's figures.
inline void printLoad(const char* when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return;
    std::printf("load average %s: %s\n", when, f.readAll().split(' ').mid(0, 3).join(' ').constData());
}

} // namespace bench
