// Output of the benchmarks: one tab-separated line per measure, which scripts/bench
// collects into one table. Benchmarks only report; they never judge a time.
#pragma once

#include <QString>
#include <QTextStream>
#include <chrono>

inline void reportMeasure(const QString &bench, const QString &measure, const QString &value)
{
    QTextStream(stdout) << bench << '\t' << measure << '\t' << value << '\n';
}

class Stopwatch
{
public:
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
