// Output of the benchmarks: one tab-separated line per measure, which scripts/bench
// collects into one table. Benchmarks only report; they never judge a time.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <vector>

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

// Repeated measures of one figure, reported as the median with the range: a shared
// machine makes any single run an anecdote.
class Samples
{
public:
    void add(double value) { m_values.push_back(value); }
    bool isEmpty() const { return m_values.empty(); }
    double median() const
    {
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return m_values.empty() ? 0 : *std::min_element(m_values.begin(), m_values.end()); }
    double max() const { return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end()); }
    // "1.23 (1.20–1.31)"
    QString text(int decimals) const
    {
        return QString::number(median(), 'f', decimals) + QStringLiteral(" (") + QString::number(min(), 'f', decimals)
               + QString(QChar(0x2013)) + QString::number(max(), 'f', decimals) + QLatin1Char(')');
    }

private:
    std::vector<double> m_values;
};

inline void reportSamples(const QString &bench, const QString &measure, const Samples &samples, int decimals)
{
    reportMeasure(bench, measure, samples.text(decimals));
}

// Memory of this process from /proc, in KiB: "VmRSS:" now, "VmHWM:" its peak.
inline qint64 processMemoryKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}
inline qint64 residentKb() { return processMemoryKb("VmRSS:"); }
// Resident memory of the heap and other anonymous mappings: what a process holds, without
// the pages of the libraries it has loaded.
inline qint64 anonymousKb() { return processMemoryKb("RssAnon:"); }
inline qint64 peakResidentKb() { return processMemoryKb("VmHWM:"); }
// Starts the peak over from what is resident now (Linux 4.0 or later).
inline void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
