// The search statement without a window: the predicate of each operator, the WHERE line of
// each case option, and texts with apostrophes, LIKE wildcards and double quotes, written
// out and run against SQLite.
#include "search/searchstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using SearchStatement::CaseOption;

// Checks the text SearchStatement builds for a search and then runs that text against SQLite. It
// covers the operator list, the comparison built from one operator and value, and the whole WHERE
// line for each case option. The expected strings set the quoting rules: an apostrophe in a value
// is doubled inside single quotes, and a double quote in a column name is doubled inside double
// quotes. Blanks are trimmed from the ends of the value, while % and _ stay as typed. initTestCase
// must run before rows(), because rows() finds the in-memory database by its connection name.
Q_DECLARE_METATYPE(SearchStatement::CaseOption)

namespace {

// Texts that could end a literal or an identifier early, or widen a LIKE pattern.
const QStringList Tricky = {u"D'AVILA"_s, u"''"_s,     u"x' OR '1'='1"_s, u"50%"_s,
                            u"A_B"_s,     u"12\" TV"_s, u"\"NOME\""_s,     u"a'; DROP TABLE t; --"_s};

} // namespace

class TstSearchStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void operatorsInListOrder()
    {
        // The order is part of the check, and the statement test runs the operators in this order.
        QCOMPARE(SearchStatement::operators(),
                 (QStringList{u"Iniciado"_s, u"Finalizado"_s, u"Contendo"_s, u"="_s, u"<"_s, u"<="_s, u">"_s,
                              u">="_s, u"<>"_s}));
    }

    void predicate_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("expected");
        // Iniciado puts % after the value, Finalizado puts it before, and Contendo puts it on both
        // sides; the six comparison operators write the operator followed by the quoted value.
        QTest::addRow("Iniciado") << u"Iniciado"_s << u"abc"_s << u"LIKE 'abc%'"_s;
        QTest::addRow("Finalizado") << u"Finalizado"_s << u"abc"_s << u"LIKE '%abc'"_s;
        QTest::addRow("Contendo") << u"Contendo"_s << u"abc"_s << u"LIKE '%abc%'"_s;
        QTest::addRow("=") << u"="_s << u"abc"_s << u"= 'abc'"_s;
        QTest::addRow("<") << u"<"_s << u"abc"_s << u"< 'abc'"_s;
        QTest::addRow("<=") << u"<="_s << u"abc"_s << u"<= 'abc'"_s;
        QTest::addRow(">") << u">"_s << u"abc"_s << u"> 'abc'"_s;
        QTest::addRow(">=") << u">="_s << u"abc"_s << u">= 'abc'"_s;
        QTest::addRow("<>") << u"<>"_s << u"abc"_s << u"<> 'abc'"_s;
        // A number is compared as text too.
        QTest::addRow("number as text") << u">="_s << u"10"_s << u">= '10'"_s;
        // Leading and trailing blanks, the tab included, are removed before the pattern is built.
        QTest::addRow("blanks trimmed") << u"Iniciado"_s << u"  abc \t"_s << u"LIKE 'abc%'"_s;
        // Only the ends are trimmed: the two blanks inside stay.
        QTest::addRow("inner blanks kept") << u"="_s << u" a  b "_s << u"= 'a  b'"_s;
        // A null value gives an empty text, so Contendo becomes '%%', which matches any non-null
        // text.
        QTest::addRow("empty contains") << u"Contendo"_s << QString() << u"LIKE '%%'"_s;
        // A value of blanks alone trims to empty and gives the empty literal ''.
        QTest::addRow("empty equals") << u"="_s << u"   "_s << u"= ''"_s;
        QTest::addRow("apostrophe starts") << u"Iniciado"_s << u"D'AVILA"_s << u"LIKE 'D''AVILA%'"_s;
        QTest::addRow("apostrophe equals") << u"="_s << u"D'AVILA"_s << u"= 'D''AVILA'"_s;
        // Each of the two apostrophes is doubled and the result is quoted once more: four inside,
        // six in all.
        QTest::addRow("two apostrophes") << u"<>"_s << u"''"_s << u"<> ''''''"_s;
        // Doubling every apostrophe keeps the whole text one string value, so nothing after it is
        // read as SQL.
        QTest::addRow("literal break-out") << u"="_s << u"x' OR '1'='1"_s << u"= 'x'' OR ''1''=''1'"_s;
        // The % in the value is not escaped, so '%50%' also matches any text holding 50, such as
        // 50 kg.
        QTest::addRow("percent ends") << u"Finalizado"_s << u"50%"_s << u"LIKE '%50%'"_s;
        QTest::addRow("percent alone") << u"Contendo"_s << u"%"_s << u"LIKE '%%%'"_s;
        QTest::addRow("underscore") << u"Iniciado"_s << u"A_B"_s << u"LIKE 'A_B%'"_s;
        QTest::addRow("underscore equals") << u"="_s << u"A_B"_s << u"= 'A_B'"_s;
        // A double quote needs no change because the value sits inside single quotes.
        QTest::addRow("double quote") << u"Contendo"_s << u"12\" TV"_s << u"LIKE '%12\" TV%'"_s;
        // All at once: the outer blanks go, the one apostrophe is doubled, and %, _ and " stay as
        // typed.
        QTest::addRow("everything at once") << u"<"_s << u" '%_\" "_s << u"< '''%_\"'"_s;
    }

    void predicate()
    {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, expected);
        // Predicado is static, so these rows need neither a widget nor a database.
        QCOMPARE(SearchStatement::Predicado(operador, valor), expected);
    }

    void whereLine_data()
    {
        QTest::addColumn<CaseOption>("option");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Upper and Lower wrap the quoted column in that SQL function and also change the case of
        // the value; Identical leaves both as they are.
        const auto U = CaseOption::Upper, L = CaseOption::Lower, I = CaseOption::Identical;
        QTest::addRow("upper starts") << U << u"NOME"_s << u"Iniciado"_s << u"abc"_s
                                      << uR"(WHERE Upper("NOME") LIKE 'ABC%')"_s;
        QTest::addRow("lower ends") << L << u"NOME"_s << u"Finalizado"_s << u"ABC"_s
                                    << uR"(WHERE Lower("NOME") LIKE '%abc')"_s;
        QTest::addRow("identical contains") << I << u"NOME"_s << u"Contendo"_s << u"aBc"_s
                                            << uR"(WHERE "NOME" LIKE '%aBc%')"_s;
        // The case change also covers the accented letter, and the apostrophe is still doubled.
        QTest::addRow("upper equals") << U << u"NOME"_s << u"="_s << u"d'ávila"_s
                                      << uR"(WHERE Upper("NOME") = 'D''ÁVILA')"_s;
        QTest::addRow("lower differs") << L << u"NOME"_s << u"<>"_s << u"D'ÁVILA"_s
                                       << uR"(WHERE Lower("NOME") <> 'd''ávila')"_s;
        QTest::addRow("identical below") << I << u"NOME"_s << u"<"_s << u"D'Ávila"_s
                                         << uR"(WHERE "NOME" < 'D''Ávila')"_s;
        // The wildcards stay in the value and only its letters change case.
        QTest::addRow("upper wildcards") << U << u"NOME"_s << u"Contendo"_s << u"a%b_c"_s
                                         << uR"(WHERE Upper("NOME") LIKE '%A%B_C%')"_s;
        QTest::addRow("lower wildcards") << L << u"NOME"_s << u">="_s << u"A%B_C"_s
                                         << uR"(WHERE Lower("NOME") >= 'a%b_c')"_s;
        QTest::addRow("upper double quote") << U << u"NOME"_s << u"<="_s << u"12\" tv"_s
                                            << u"WHERE Upper(\"NOME\") <= '12\" TV'"_s;
        QTest::addRow("identical double quote") << I << u"NOME"_s << u">"_s << u"\"x\""_s
                                                << u"WHERE \"NOME\" > '\"x\"'"_s;
        // The column name is written in double quotes, and any double quote inside it is doubled:
        // NO"ME becomes "NO""ME".
        QTest::addRow("upper column with a quote") << U << u"NO\"ME"_s << u"Iniciado"_s << u"a"_s
                                                   << uR"(WHERE Upper("NO""ME") LIKE 'A%')"_s;
        QTest::addRow("lower column with a quote") << L << u"\"X"_s << u"="_s << u"A"_s
                                                   << uR"(WHERE Lower("""X") = 'a')"_s;
        QTest::addRow("identical column with a quote") << I << u"A\"\"B"_s << u"<>"_s << u"'"_s
                                                       << uR"(WHERE "A""""B" <> '''')"_s;
        // The column name keeps its blanks, while the value ' x ' is trimmed to x.
        QTest::addRow("column with blanks kept") << I << u"Nome Fantasia"_s << u"="_s << u" x "_s
                                                 << uR"(WHERE "Nome Fantasia" = 'x')"_s;
    }

    void whereLine()
    {
        QFETCH(CaseOption, option);
        QFETCH(QString, column);
        QFETCH(QString, operador);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // whereLine is static as well, so each row is checked as text alone.
        QCOMPARE(SearchStatement::whereLine(option, column, operador, text), expected);
    }

    // Each statement runs, whatever the text, operator and case option; "=" with the case
    // kept finds the row holding exactly that text, and "Contendo" finds it too, a LIKE
    // wildcard in the text matching as typed.
    void statementRunsAndMatchesTheTextAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("containing");
        // One row per Tricky text; containing lists, in the order the wrapped query returns them,
        // the rows that Contendo with the case kept must find.
        for (const QString &text : Tricky) {
            // In the order of the column: "50 kg" sorts before "50%".
            const QStringList containing = text == u"50%" ? QStringList{u"50 kg"_s, text}
                                           : text == u"A_B" ? QStringList{text, u"AxB"_s}
                                                            : QStringList{text};
            // The text is passed as the argument to %s rather than as the format, so the % in 50%
            // is not read as a directive.
            QTest::addRow("%s", qPrintable(text)) << text << containing;
        }
    }

    void statementRunsAndMatchesTheTextAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, containing);
        // Every operator with every case option must run without error; rows are checked only for
        // = and Contendo with Identical.
        for (const QString &operador : SearchStatement::operators()) {
            for (const CaseOption option : {CaseOption::Upper, CaseOption::Lower, CaseOption::Identical}) {
                const Rows found = rows(option, operador, text);
                QVERIFY2(found.error.isEmpty(), qPrintable(found.error));
                // = treats % and _ literally, so it finds only the row equal to the text.
                if (operador == u"=" && option == CaseOption::Identical)
                    QCOMPARE(found.values, QStringList{text});
                if (operador == u"Contendo" && option == CaseOption::Identical)
                    QCOMPARE(found.values, containing);
            }
        }
    }

    void initTestCase()
    {
        // The named connection lets rows() reach this same in-memory database, which lasts only
        // while the connection is open.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"statements"_s);
        db.setDatabaseName(u":memory:"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"CREATE TABLE t (nome TEXT)"_s));
        // Values are bound rather than written into the statement, so each tricky text is stored
        // exactly as it reads.
        QVERIFY(q.prepare(u"INSERT INTO t VALUES (?)"_s));
        // 50 kg and AxB are the extra rows that the wildcards in 50% and A_B reach.
        for (const QString &text : Tricky + QStringList{u"50 kg"_s, u"AxB"_s, u"outro"_s}) {
            q.addBindValue(text);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }

private:
    // rows() fills either error, holding the statement and the driver's message, or values,
    // holding the first column of each row.
    struct Rows
    {
        QString error;
        QStringList values;
    };

    // The wrapped query's rows, in order, after a search over its column NOME.
    static Rows rows(CaseOption option, const QString &operador, const QString &text)
    {
        // wrap and replaceWhere work on the statement as a list of lines, which are joined with
        // newlines only to run it.
        QStringList entries = SearchStatement::wrap(u"SELECT nome AS NOME FROM t"_s, u"NOME"_s);
        SearchStatement::replaceWhere(entries, SearchStatement::whereLine(option, u"NOME"_s, operador, text));
        const QString statement = entries.join(u'\n');
        QSqlQuery q(QSqlDatabase::database(u"statements"_s));
        if (!q.exec(statement))
            return {statement + u": "_s + q.lastError().text(), {}};
        Rows found;
        while (q.next())
            found.values << q.value(0).toString();
        return found;
    }
};

// No widget is created, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TstSearchStatement)
#include "tst_searchstatement.moc"
