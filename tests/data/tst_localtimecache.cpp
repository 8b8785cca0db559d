// LocalTimeCache and the stored timestamp texts: the cheap local time names the same
// moment and wall-clock time as Qt's own local time, around changes of daylight time.
#include "data/localtimecache.h"
#include "data/typemap.h"

#include <QDateTime>
#include <QTest>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The process's zone, set for one test and restored after it.
class ZoneScope
{
public:
    // Records whether TZ was set, and to what, before setting it. tzset makes the C library read
    // the new zone.
    explicit ZoneScope(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        // Restores the old TZ, or unsets it if there was none, and has the C library read it
        // again.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Text for failure messages: wall time with milliseconds, offset from UTC in seconds, and the
// epoch milliseconds.
QString describe(const QDateTime &dt)
{
    return dt.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) + u" offset "_s + QString::number(dt.offsetFromUtc())
           + u" epoch ms "_s + QString::number(dt.toMSecsSinceEpoch());
}

} // namespace

class TestLocalTimeCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a zone and a day on which its clocks change; the test checks three days on
    // each side.
    void sameMomentAsLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("change");
        // São Paulo had daylight time until 2019; its clocks jumped at midnight.
        QTest::addRow("São Paulo, summer time ends") << "America/Sao_Paulo"_ba << QDate(2018, 2, 17);
        QTest::addRow("São Paulo, summer time starts") << "America/Sao_Paulo"_ba << QDate(2018, 11, 4);
        QTest::addRow("Berlin, spring") << "Europe/Berlin"_ba << QDate(2018, 3, 25);
        QTest::addRow("Berlin, autumn") << "Europe/Berlin"_ba << QDate(2018, 10, 28);
        QTest::addRow("Lord Howe, half-hour change") << "Australia/Lord_Howe"_ba << QDate(2018, 4, 1);
        QTest::addRow("UTC") << "UTC"_ba << QDate(2018, 3, 25);
        // A zone given as rule text instead of a name.
        QTest::addRow("POSIX rule text") << "BRT3BRST,M11.1.0/0,M2.3.0/0"_ba << QDate(2018, 11, 4);
    }
    void sameMomentAsLocalTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, change);
        const ZoneScope scope(zone);
        LocalTimeCache cache;
        for (QDate day = change.addDays(-3); day <= change.addDays(3); day = day.addDays(1)) {
            for (int minute = 0; minute < 24 * 60; minute += 10) {
                // Steps of ten minutes across the whole day. minute % 60 adds seconds, so minute
                // 70 gives 01:10:10.
                const QTime time = QTime(0, 0).addSecs(minute * 60 + minute % 60);
                const QDateTime slow(day, time);
                const QDateTime fast = cache.dateTime(day, time);
                const QString why = describe(fast) + u" vs "_s + describe(slow);
                // Both readings must agree on validity, so missing hours are invalid in both, and
                // on moment, epoch, wall time and offset.
                QVERIFY2(fast.isValid() == slow.isValid(), qPrintable(why));
                QVERIFY2(fast == slow, qPrintable(why));
                QVERIFY2(fast.toMSecsSinceEpoch() == slow.toMSecsSinceEpoch(), qPrintable(why));
                QVERIFY2(fast.date() == slow.date() && fast.time() == slow.time(), qPrintable(why));
                QVERIFY2(fast.offsetFromUtc() == slow.offsetFromUtc(), qPrintable(why));
            }
        }
    }

    void comparesWithTheClock()
    {
        const ZoneScope scope("America/Sao_Paulo");
        LocalTimeCache cache;
        const QDateTime now = QDateTime::currentDateTime();
        // The cached reading of a time two hours ahead must be exactly 7200000 ms after now and
        // equal to Qt's own.
        const QDateTime later = now.addSecs(2 * 3600);
        const QDateTime fast = cache.dateTime(later.date(), later.time());
        QCOMPARE(now.msecsTo(fast), 2 * 3600 * 1000);
        QVERIFY(now < fast);
        QCOMPARE(fast, later);
    }

    void storedTextsReadAsBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("date and time") << u"2018-11-05 00:30:00"_s;
        QTest::addRow("date only") << u"2018-11-05"_s;
        // Midnight of this day did not exist in São Paulo: Qt's local time is invalid.
        QTest::addRow("missing hour") << u"2018-11-04 00:30:00"_s;
        QTest::addRow("with T") << u"2018-10-28T02:30:15"_s;
        QTest::addRow("milliseconds") << u"2018-10-28 02:30:15.250"_s;
        QTest::addRow("hours and minutes") << u"2018-03-25 02:30"_s;
        QTest::addRow("spaces around") << u" 2018-02-16 23:30:00 "_s;
        QTest::addRow("no such day") << u"2018-02-30 00:00:00"_s;
        QTest::addRow("no such hour") << u"2018-02-01 25:00:00"_s;
        QTest::addRow("other separator") << u"2018-02-01/10:00:00"_s;
        QTest::addRow("not a date") << u"ontem"_s;
        // Whatever Qt's parsers make of full-width digits, the cached reading must agree with
        // them.
        QTest::addRow("non-ASCII digits") << u"２018-02-01 10:00:00"_s;
    }
    void storedTextsReadAsBefore()
    {
        QFETCH(QString, text);
        // An hour that happened twice is left out: the C library resolves it from its
        // previous call, so even the same text may name either moment.
        for (const QByteArray &zone : {"America/Sao_Paulo"_ba, "Europe/Berlin"_ba}) {
            // Each text is read in both zones, each with its own scope and a fresh cache.
            const ZoneScope scope(zone);
            // The general reading, as before the cache: Qt's parsers and local time.
            QDateTime expected;
            // A date alone reads as midnight. A date followed by a space or T takes an ISO time
            // with milliseconds, or else HH:mm. Anything else leaves the expected value invalid.
            const QString t = text.trimmed();
            const QDate date = QDate::fromString(t.left(10), Qt::ISODate);
            if (date.isValid() && t.size() == 10) {
                expected = QDateTime(date, QTime(0, 0));
            } else if (date.isValid() && (t[10] == u' ' || t[10] == u'T')) {
                QTime time = QTime::fromString(t.mid(11), Qt::ISODateWithMs);
                if (!time.isValid())
                    time = QTime::fromString(t.mid(11), u"HH:mm"_s);
                if (time.isValid())
                    expected = QDateTime(date, time);
            }
            LocalTimeCache cache;
            // QDateTime equality compares moments, so the wall time is also compared on its own to
            // catch a right moment shown at the wrong hour.
            const QDateTime cached = TypeMap::parseTimestamp(text, &cache);
            QCOMPARE(TypeMap::parseTimestamp(text), expected);
            QCOMPARE(cached, expected);
            QCOMPARE(cached.time(), expected.time());
            const QByteArray utf8 = text.toUtf8();
            if (expected.isValid()) {
                // The UTF-8 reading with the cache must give a QDateTime variant equal to the
                // expected value, and must throw where the text has no valid reading.
                const QVariant v = TypeMap::fromTimestampText(QUtf8StringView(utf8), u"C"_s, cache);
                QCOMPARE(v.metaType(), QMetaType::fromType<QDateTime>());
                QCOMPARE(v.toDateTime(), expected);
                QCOMPARE(v.toDateTime().time(), expected.time());
            } else {
                QVERIFY_THROWS_EXCEPTION(std::exception,
                                         TypeMap::fromTimestampText(QUtf8StringView(utf8), u"C"_s, cache));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalTimeCache)
#include "tst_localtimecache.moc"
