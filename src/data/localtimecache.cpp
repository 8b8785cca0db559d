// LocalTimeCache: one offset look-up per local day.
#include "data/localtimecache.h"

namespace {

constexpr qint64 MsPerHour = 3600 * 1000;
// No zone is further than 14 hours from UTC; 15 leaves a margin.
constexpr qint64 Margin = 15 * MsPerHour;

int localOffsetAt(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

} // namespace

int LocalTimeCache::offsetOf(QDate date)
{
    const qint64 day = date.toJulianDay();
    if (day == m_lastDay)
        return m_lastOffset;
    m_lastDay = day;
    const auto it = m_offsets.constFind(day);
    if (it != m_offsets.cend())
        return m_lastOffset = *it;
    // Every instant a wall-clock time of this day can name lies between these two, so
    // one offset at both ends and in the middle is the offset of the whole day.
    const qint64 dayStart = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 first = dayStart - Margin;
    const qint64 last = dayStart + 24 * MsPerHour + Margin;
    const int offset = localOffsetAt(first);
    const bool steady = localOffsetAt((first + last) / 2) == offset && localOffsetAt(last) == offset;
    m_lastOffset = steady ? offset : Changing;
    m_offsets.insert(day, m_lastOffset);
    return m_lastOffset;
}

QDateTime LocalTimeCache::dateTime(QDate date, QTime time)
{
    const int offset = offsetOf(date);
    if (offset == Changing)
        return QDateTime(date, time);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}
