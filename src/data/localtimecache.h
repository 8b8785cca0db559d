// Local date-time values for many stored timestamps without asking the C library for
// each one: with TZ unset, every local-time conversion re-reads the zone file.
#pragma once

#include <QDateTime>
#include <QHash>
#include <limits>

class LocalTimeCache
{
public:
    // The moment that QDateTime(date, time) names in local time, with that wall-clock
    // time. On a day whose UTC offset holds from well before it to well after it the
    // value carries that offset (Qt::OffsetFromUTC, or Qt::UTC at offset zero) and is
    // built without a system call; near a change of offset it is the local-time value
    // itself. The offset of each day is looked up once per cache.
    QDateTime dateTime(QDate date, QTime time);

private:
    static constexpr int Changing = 1 << 30;  // no single offset for the day
    int offsetOf(QDate date);

    QHash<qint64, int> m_offsets;  // Julian day -> seconds east of UTC, or Changing
    // Rows often share a day with the row before.
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    int m_lastOffset = 0;
};
