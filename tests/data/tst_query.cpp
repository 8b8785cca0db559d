// Query: the map rules on result columns, parameter matching and binding, engine
// errors passed on unchanged, atomic statement blocks, and dialect statements.
#include "datafixture.h"

#include "data/dialect.h"
#include "data/sqltext.h"
#include "data/typemap.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QMetaType)
Q_DECLARE_METATYPE(ParamType)

class TestQuery : public QObject
{
    Q_OBJECT
    DataFixture *m_fx = nullptr;
    // Owned by the test. It is taken from the fixture once and released in cleanupTestCase, before
    // the fixture itself is deleted.
    std::unique_ptr<Connection> m_conn;

    // Opens sql and returns the first column of the row the query stands on after open, which is
    // the first row. Tests use it to read a table's contents back after a statement block.
    QVariant scalar(const QString &sql)
    {
        Query q(m_conn.get());
        q.setSql(sql);
        q.open();
        return q.value(0);
    }

private Q_SLOTS:
    // Runs once before all tests, so every test shares this fixture and connection. That is why
    // each test that creates a table drops it first.
    void initTestCase()
    {
        m_fx = new DataFixture;
        m_conn = m_fx->connection();
    }
    void cleanupTestCase()
    {
        // The connection came from the fixture, so it is released before the fixture is deleted.
        m_conn.reset();
        delete m_fx;
    }

    // Each row gives the declared column type, the SQL literal inserted, the type Query must
    // report, and the value read back. The rows show the map: NUMBER(p,0) gives qint8 for 2
    // digits, qint16 for 4, qint32 for 6 and Decimal for 12. NUMBER(10,2) stays Decimal, while six
    // places or 19 digits give double. DATE gives QDateTime and VARCHAR2 gives QString.
    void mapRules_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QMetaType>("type");
        QTest::addColumn<QVariant>("expected");
        const QMetaType dec = QMetaType::fromType<Decimal>();
        QTest::addRow("6 digits, no places: int32") << u"NUMBER(6,0)"_s << u"123456"_s
            << QMetaType::fromType<qint32>() << QVariant::fromValue(qint32(123456));
        QTest::addRow("2 digits: int8") << u"NUMBER(2,0)"_s << u"-12"_s
            << QMetaType::fromType<qint8>() << QVariant::fromValue(qint8(-12));
        QTest::addRow("4 digits: int16") << u"NUMBER(4)"_s << u"1234"_s
            << QMetaType::fromType<qint16>() << QVariant::fromValue(qint16(1234));
        // The stored 1234.5 reads as 1234.50, because the Decimal carries the column's two places.
        QTest::addRow("10,2 stays exact") << u"NUMBER(10,2)"_s << u"1234.5"_s << dec
            << QVariant::fromValue(Decimal::parse(u"1234.50"));
        // The engine keeps the unquoted 0.29 as a floating value, yet the exact column still
        // yields the decimal 0.29.
        QTest::addRow("exact from a stored double") << u"NUMBER(10,2)"_s << u"0.29"_s << dec
            << QVariant::fromValue(Decimal::parse(u"0.29"));
        QTest::addRow("10,6 becomes double") << u"NUMBER(10,6)"_s << u"1.125"_s
            << QMetaType::fromType<double>() << QVariant(1.125);
        QTest::addRow("19,2 becomes double") << u"NUMBER(19,2)"_s << u"2.5"_s
            << QMetaType::fromType<double>() << QVariant(2.5);
        QTest::addRow("12 digits whole stays exact") << u"NUMBER(12,0)"_s << u"123456789012"_s
            << dec << QVariant::fromValue(Decimal(123456789012LL));
        QTest::addRow("date is a timestamp") << u"DATE"_s << u"'2024-03-05 14:30:15'"_s
            << QMetaType::fromType<QDateTime>()
            << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
        QTest::addRow("varchar2 is text") << u"VARCHAR2(20)"_s << u"'Frigorífico'"_s
            << QMetaType::fromType<QString>() << QVariant(u"Frigorífico"_s);
        // A QVariant built from a QMetaType alone is null but typed, so the type checks in
        // mapRules still hold for a NULL cell.
        QTest::addRow("null keeps the column type") << u"NUMBER(6,0)"_s << u"NULL"_s
            << QMetaType::fromType<qint32>() << QVariant(QMetaType::fromType<qint32>());
    }
    // Rebuilds the one-column table for each row. It checks the field type and the value's own
    // type separately, so a NULL cell must still carry its column's type.
    void mapRules()
    {
        QFETCH(QString, declared);
        QFETCH(QString, stored);
        QFETCH(QMetaType, type);
        QFETCH(QVariant, expected);
        // Every data row reuses the table name, so the previous row's table is dropped first.
        EXEC_OK(m_conn.get(), u"drop table if exists main.typed"_s);
        EXEC_OK(m_conn.get(), u"create table main.typed (c %1)"_s.arg(declared));
        EXEC_OK(m_conn.get(), u"insert into main.typed values (%1)"_s.arg(stored));
        Query q(m_conn.get());
        q.setSql(u"select c from typed"_s);
        q.open();
        QCOMPARE(q.fieldType(0), type);
        QCOMPARE(q.value(0).metaType(), type);
        // Null-ness is compared first. The value comparison runs only for non-null rows.
        QCOMPARE(q.value(0).isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(q.value(0), expected);
    }

    // Result columns that are expressions have no declared type, so their type follows the stored
    // value. count(*) gives qint64 2, the sum of 1.5 and 2 gives double 3.5, and the literal gives
    // text. Field names are looked up without regard to case: "N" finds n and "T" finds t.
    void expressionsTakeTheStorageClass()
    {
        EXEC_OK(m_conn.get(), u"drop table if exists main.nums"_s);
        EXEC_OK(m_conn.get(), u"create table main.nums (v NUMBER(10,3))"_s);
        // Two statements, separated by a semicolon, run in one exec call.
        EXEC_OK(m_conn.get(), u"insert into main.nums values (1.5); insert into main.nums values (2)"_s);
        Query q(m_conn.get());
        q.setSql(u"select count(*) n, sum(v) s, 'x' t from nums"_s);
        q.open();
        QCOMPARE(q.value(u"N"_s), QVariant::fromValue(qint64(2)));
        QCOMPARE(q.value(u"s"_s), QVariant(3.5));
        QCOMPARE(q.value(u"T"_s), QVariant(u"x"_s));
    }

    // A stored double in an exact column reads as the engine's own 15-digit text of it,
    // rounded to the column's places: also where that text is not the nearest decimal.
    void exactColumnsReadStoredDoublesAsTheirText_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<double>("stored");
        QTest::addRow("0.1") << u"NUMBER(10,2)"_s << 0.1;
        QTest::addRow("eighths") << u"NUMBER(10,3)"_s << 1249.875;
        QTest::addRow("negative") << u"NUMBER(10,3)"_s << -0.005;
        QTest::addRow("whole in a places column") << u"NUMBER(10,3)"_s << 125.0;
        QTest::addRow("fewer places than the column") << u"NUMBER(12,4)"_s << 2.5;
        QTest::addRow("small") << u"NUMBER(10,4)"_s << 0.0001;
        QTest::addRow("binary sum") << u"NUMBER(10,2)"_s << 0.1 + 0.2;
        QTest::addRow("third") << u"NUMBER(10,4)"_s << 1.0 / 3.0;
        // The double nearest 2.675 lies just under it, but the engine's 15-digit text is 2.675.
        // That text, not the binary value, is what gets rounded to the column's places.
        QTest::addRow("half below in binary, 2 places") << u"NUMBER(10,2)"_s << 2.675;
        QTest::addRow("half below in binary, 3 places") << u"NUMBER(10,3)"_s << 2.675;
        QTest::addRow("15 digits") << u"NUMBER(18,3)"_s << 123456789012.345;
        QTest::addRow("16 digits") << u"NUMBER(18,4)"_s << 123456789012.3456;
        QTest::addRow("more digits than a double holds") << u"NUMBER(18,2)"_s << 9007199254740993.0;
        QTest::addRow("no places") << u"NUMBER(12,0)"_s << 42.5;
        QTest::addRow("negative zero") << u"NUMBER(10,2)"_s << -0.0;
        QTest::addRow("unconstrained") << u"NUMBER"_s << 2.5;
        QTest::addRow("unconstrained whole") << u"NUMBER"_s << 7.0;
    }
    // Binds the double as a Float parameter so the engine stores a floating value. It then reads
    // the column both as Query maps it and as the engine's own text through cast(c as text). The
    // expected Decimal is that text parsed and, where the column has places, rescaled to them. The
    // typed read must match it digit for digit.
    void exactColumnsReadStoredDoublesAsTheirText()
    {
        QFETCH(QString, declared);
        QFETCH(double, stored);
        EXEC_OK(m_conn.get(), u"drop table if exists main.dbl"_s);
        EXEC_OK(m_conn.get(), u"create table main.dbl (c %1)"_s.arg(declared));
        Query insert(m_conn.get());
        insert.setSql(u"insert into main.dbl values (:v)"_s);
        insert.setParam(u"v"_s, stored, ParamType::Float);
        insert.execSql();
        Query q(m_conn.get());
        // Whole values are stored as integers by the column's affinity: they read the same way.
        q.setSql(u"select c, cast(c as text) t from dbl"_s);
        q.open();
        // TypeMap is given the same declared text the table was created with, to learn the
        // column's scale.
        const ColumnType type = TypeMap::forDeclared(declared);
        Decimal expected = Decimal::parse(q.value(1).toString());
        // Only a scale of zero or more rescales; otherwise the engine's text is the expected value
        // as it stands. Example: 2.5 in NUMBER(12,4) has the text 2.5 and is expected as 2.5000.
        if (type.scale >= 0)
            expected = expected.rescaled(type.scale);
        QCOMPARE(q.value(0).metaType(), QMetaType::fromType<Decimal>());
        // Comparing text makes trailing places count, so 2.5 and 2.5000 differ here.
        QCOMPARE(q.value(0).value<Decimal>().toString(), expected.toString());
    }

    // NUMBER(2,0) maps to qint8 (see mapRules), so 300 cannot be held. The engine accepts it on
    // insert; the refusal comes on open, which throws ModuleError and leaves the query inactive.
    void valueOutOfItsColumnRangeIsAnError()
    {
        EXEC_OK(m_conn.get(), u"drop table if exists main.small"_s);
        EXEC_OK(m_conn.get(), u"create table main.small (c NUMBER(2,0))"_s);
        EXEC_OK(m_conn.get(), u"insert into main.small values (300)"_s);
        Query q(m_conn.get());
        q.setSql(u"select c from small"_s);
        QVERIFY_THROWS_EXCEPTION(ModuleError, q.open());
        QVERIFY(!q.isActive());
    }

    // A stored value that does not fit its column's declared type is refused as it is read,
    // with a message that names the column, whatever the conversion that refuses it.
    void valueThatDoesNotFitItsColumnNamesTheColumn_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::addRow("text in an exact column") << u"NUMBER(12,3)"_s << u"'NaN'"_s
            << u"Coluna 'PESO': 'NaN' não é um valor decimal válido"_s;
        QTest::addRow("NaN in a floating column") << u"NUMBER(10,6)"_s << u"'NaN'"_s
            << u"Coluna 'PESO': 'NaN' não é um valor numérico válido"_s;
        // 1e999 overflows to infinity in the engine, and the message shows it as 'Inf'.
        QTest::addRow("infinity in a floating column") << u"NUMBER(10,6)"_s << u"1e999"_s
            << u"Coluna 'PESO': 'Inf' não é um valor numérico válido"_s;
        QTest::addRow("blob in an exact column") << u"NUMBER(12,3)"_s << u"x'00ff'"_s
            << u"Coluna 'PESO': um valor binário de 2 bytes não é um valor decimal válido"_s;
        QTest::addRow("blob in an integer column") << u"NUMBER(6,0)"_s << u"x'00'"_s
            << u"Coluna 'PESO': um valor binário de 1 byte não é um valor inteiro de 32 bits válido"_s;
        QTest::addRow("blob in a text column") << u"VARCHAR2(20)"_s << u"x'414243'"_s
            << u"Coluna 'PESO': um valor binário de 3 bytes não é um valor de texto válido"_s;
        QTest::addRow("blob in a date column") << u"DATE"_s << u"x'00'"_s
            << u"Coluna 'PESO': um valor binário de 1 byte não é um valor de data válido"_s;
        // 1e35 has too many whole digits to fit NUMBER(18,4) together with its four places.
        QTest::addRow("too many digits for the places") << u"NUMBER(18,4)"_s << u"1e35"_s
            << u"Coluna 'PESO': O valor decimal não cabe em 4 casas"_s;
    }
    // The column is aliased PESO and every expected message names that alias. The name therefore
    // comes from the result column as selected.
    void valueThatDoesNotFitItsColumnNamesTheColumn()
    {
        QFETCH(QString, declared);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        EXEC_OK(m_conn.get(), u"drop table if exists main.misfit"_s);
        EXEC_OK(m_conn.get(), u"create table main.misfit (c %1)"_s.arg(declared));
        EXEC_OK(m_conn.get(), u"insert into main.misfit values (%1)"_s.arg(stored));
        Query q(m_conn.get());
        q.setSql(u"select c PESO from misfit"_s);
        // Stays empty if open does not throw, so a missing error also fails the comparison below.
        QString caught;
        try {
            q.open();
        } catch (const ModuleError &e) {
            caught = e.message();
        }
        QCOMPARE(caught, message);
        QVERIFY(!q.isActive());
    }

    // Names come back lowercased, once each, in order of first use. A colon inside a string
    // literal (even one with a doubled quote), a quoted identifier or a comment starts no
    // parameter. Neither does a :: cast, a := assignment or a colon in a time format.
    void parameterNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("case and repeats") << u"select :Emp, :EMP, :emp, :Data"_s
                                          << QStringList{u"emp"_s, u"data"_s};
        QTest::addRow("inside literals") << u"select ':no', \":nor\" from t where a = :yes"_s
                                         << QStringList{u"yes"_s};
        QTest::addRow("doubled quote in literal") << u"select 'it''s :no' || :yes"_s
                                                  << QStringList{u"yes"_s};
        QTest::addRow("comments") << u"select 1 -- :no\n/* :nor */ + :yes"_s
                                  << QStringList{u"yes"_s};
        QTest::addRow("casts and assignment") << u"begin x := a::int + :yes; end;"_s
                                              << QStringList{u"yes"_s};
        QTest::addRow("time format") << u"select to_char(d, 'HH24:MI:SS') from t"_s
                                     << QStringList{};
    }
    void parameterNames()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        Query q(m_conn.get());
        q.setSql(sql);
        QCOMPARE(q.paramNames(), names);
    }

    // Three spellings of one name are one parameter. A single setParam with a fourth spelling
    // binds all of them, so a = 3 + 3 and b = 3 * 2 both give 6.
    void parametersMatchWithoutCaseAndBindOnce()
    {
        Query q(m_conn.get());
        // The statement is built by appending lines to sql(), and the :emp on the second line is
        // found like those on the first.
        q.sql() << u"select :Emp + :EMP as a,"_s << u"  :emp * 2 as b"_s;
        q.setParam(u"eMp"_s, 3, ParamType::Integer);
        q.open();
        QCOMPARE(q.value(u"A"_s).toLongLong(), 6);
        QCOMPARE(q.value(u"b"_s).toLongLong(), 6);
        QCOMPARE(q.paramNames(), QStringList{u"emp"_s});
    }

    // An unknown name fails at setParam. A name left without a value fails only when open is
    // called, and the message names it.
    void parameterErrors()
    {
        Query q(m_conn.get());
        q.setSql(u"select :a, :b"_s);
        try {
            q.setParam(u"c"_s, 1, ParamType::Integer);
            QFAIL("unknown parameter accepted");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"Parâmetro 'c' não encontrado"_s);
        }
        // "A" binds a without regard to case, so only b is left without a value.
        q.setParam(u"A"_s, 1, ParamType::Integer);
        try {
            q.open();
            QFAIL("unbound parameter accepted");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"Nenhum valor para o parâmetro 'b'"_s);
        }
    }

    // The parameter type, not the value's own type, decides what is bound. The int 12 binds as
    // 12.0, a Decimal as a double, and the string "42" as qint64 42. Dates read back as text: Date
    // drops the time to 00:00:00 and Timestamp keeps it. A null value stays null whatever the
    // type.
    void typedParametersBind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ParamType>("type");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("float") << QVariant(12) << ParamType::Float << QVariant(12.0);
        QTest::addRow("exact as float") << QVariant::fromValue(Decimal::parse(u"2.5"))
                                        << ParamType::Float << QVariant(2.5);
        QTest::addRow("integer") << QVariant(u"42"_s) << ParamType::Integer
                                 << QVariant::fromValue(qint64(42));
        QTest::addRow("date drops the time")
            << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0))) << ParamType::Date
            << QVariant(u"2024-03-05 00:00:00"_s);
        QTest::addRow("timestamp") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2)))
                                   << ParamType::Timestamp << QVariant(u"2024-03-05 10:01:02"_s);
        QTest::addRow("text") << QVariant(u"ação"_s) << ParamType::Text << QVariant(u"ação"_s);
        QTest::addRow("null") << QVariant() << ParamType::Float << QVariant();
    }
    void typedParametersBind()
    {
        QFETCH(QVariant, value);
        QFETCH(ParamType, type);
        QFETCH(QVariant, expected);
        Query q(m_conn.get());
        q.setSql(u"select :p"_s);
        q.setParam(u"p"_s, value, type);
        q.open();
        QCOMPARE(q.value(0).isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(q.value(0), expected);
    }

    // A Date parameter binds as text with a midnight time, the same form the rows were stored in,
    // so equality matches the 6 March row. The placeholder :D is bound as "d", and n, a
    // NUMBER(4,0), reads as qint16.
    void dateParameterMatchesStoredDate()
    {
        EXEC_OK(m_conn.get(), u"drop table if exists main.days"_s);
        EXEC_OK(m_conn.get(), u"create table main.days (d DATE, n NUMBER(4,0))"_s);
        EXEC_OK(m_conn.get(), u"insert into main.days values ('2024-03-05 00:00:00', 1);"
                              u"insert into main.days values ('2024-03-06 00:00:00', 2)"_s);
        Query q(m_conn.get());
        q.setSql(u"select n from days where d = :D"_s);
        q.setParam(u"d"_s, QDate(2024, 3, 6), ParamType::Date);
        q.open();
        QCOMPARE(q.value(0), QVariant::fromValue(qint16(2)));
    }

    // The engine's own message must reach the caller as its exact text, not translated or wrapped.
    void engineMessageReachesCallerUnchanged_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addRow("unknown table") << u"select * from nowhere"_s << u"no such table: nowhere"_s;
        QTest::addRow("syntax") << u"selec 1"_s << u"near \"selec\": syntax error"_s;
    }
    void engineMessageReachesCallerUnchanged()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        Query q(m_conn.get());
        q.setSql(sql);
        try {
            q.execSql();
            QFAIL("statement should fail");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // A multi-statement block runs as one unit. When its last statement fails, the delete and the
    // insert of 3 before it are undone, so the table still holds 1 and 2.
    void failingBlockLeavesDataAsItWas()
    {
        EXEC_OK(m_conn.get(), u"drop table if exists main.blk"_s);
        EXEC_OK(m_conn.get(), u"create table main.blk (n NUMBER(4,0))"_s);
        Query q(m_conn.get());
        q.setSql(u"insert into blk values (1);\ninsert into blk values (2);"_s);
        // execSql returns 2 for this block of two inserts.
        QCOMPARE(q.execSql(), 2);
        q.setSql(u"delete from blk; insert into blk values (3); insert into missing values (4);"_s);
        try {
            q.execSql();
            QFAIL("block should fail");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"no such table: missing"_s);
        }
        // The subquery orders the rows so that group_concat yields "1,2" in a known order.
        QCOMPARE(scalar(u"select group_concat(n) from (select n from blk order by n)"_s),
                 QVariant(u"1,2"_s));
    }

    // The three-row union has one field, named after the first select's alias. eof/next walks all
    // rows (1 + 2 + 3 = 6) and first() rewinds to row 1. fieldIndex ignores case, while an unknown
    // name throws.
    void cursorAndFields()
    {
        Query q(m_conn.get());
        q.setSql(u"select 1 as a union all select 2 union all select 3"_s);
        q.open();
        QCOMPARE(q.fieldCount(), 1);
        QCOMPARE(q.fieldName(0), u"a"_s);
        QCOMPARE(q.fieldIndex(u"A"_s), 0);
        qint64 sum = 0;
        for (; !q.eof(); q.next())
            sum += q.value(0).toLongLong();
        QCOMPARE(sum, 6);
        q.first();
        QCOMPARE(q.value(0).toLongLong(), 1);
        try {
            q.value(u"nope"_s);
            QFAIL("unknown field accepted");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"Campo 'nope' não encontrado"_s);
        }
    }

    // Dialect::name derives the dialect from the connection, and statement loads the named
    // statement written for that dialect. The shared test connection is sqlite, and a Connection
    // given only a database name reports oracle. A name with no statement, or one given without
    // its "datatest/" folder, throws.
    void dialectPicksTheEnginesStatement()
    {
        QCOMPARE(Dialect::name(*m_conn), u"sqlite"_s);
        QCOMPARE(Dialect::statement(*m_conn, u"datatest/q_hello").trimmed(), u"select 'sqlite'"_s);
        // Never opened: Dialect reads only its settings.
        Connection oracle;
        oracle.setDatabase(u"KERVA"_s);
        QCOMPARE(Dialect::name(oracle), u"oracle"_s);
        QCOMPARE(Dialect::statement(oracle, u"datatest/q_hello").trimmed(),
                 u"select 'oracle' from dual"_s);
        QVERIFY_THROWS_EXCEPTION(ModuleError, Dialect::statement(oracle, u"datatest/q_missing"));
        QVERIFY_THROWS_EXCEPTION(ModuleError, Dialect::statement(oracle, u"q_hello"));
    }
};

// These tests need no GUI, so the guiless main runs them.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
