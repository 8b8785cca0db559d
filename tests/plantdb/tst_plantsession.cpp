// Plant session: Oracle built-ins, contract routines, key-set isolation, connect errors.
#include "plantfixture.h"

#include "plantdb/passwordhash.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Runs the plant session functions against a fixture file made for companies 1 and 2, with one
// company row inserted. db keeps the default national-language settings and plantDb has
// kerva_set_nls_parameters applied, so each built-in row picks the format it checks.
class TstPlantSession : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary directory, the plant file, the user and both passwords. Each fx.open()
    // gives a new connection, which still has to enable the role before any contract routine
    // works.
    PlantFixture fx;
    sqlite3 *db = nullptr;       // Oracle's default national-language settings
    sqlite3 *plantDb = nullptr;  // after kerva_set_nls_parameters

    // kerva_set_role returns NULL on success, which scalar shows as "<null>".
    void enableRole(sqlite3 *handle)
    {
        QCOMPARE(scalar(handle, u"select kerva_set_role(?)"_s, {fx.rolePassword}), u"<null>"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(fx.dir.isValid());
        // Companies 1 and 2 are the ones kerva_permissao_empresa later reports as permitted, while
        // 9 is not.
        fx.create({1, 2});
        db = fx.open();
        // The only company row; the traceability and lower rows read razao_social and sif from it.
        PLANT_EXEC(db, "INSERT INTO empresa (codigo_empresa, razao_social, sif)"
                       " VALUES (1, 'FRIGORÍFICO TESTE LTDA', 2015)");
        // The role goes on before any contract routine; without it they fail with ORA-01031, as
        // roleGuardsContractRoutines shows.
        enableRole(db);
        plantDb = fx.open();
        enableRole(plantDb);
        // Only plantDb switches its settings, and db keeps the defaults, so the same expression
        // can be checked in both formats.
        QCOMPARE(scalar(plantDb, u"select kerva_set_nls_parameters()"_s), u"<null>"_s);
    }

    void cleanupTestCase()
    {
        sqlite3_close(db);
        sqlite3_close(plantDb);
    }

    // Each row is an expression, whether it runs on the plant-settings connection, and the exact
    // text scalar must return; errors come back as "error: " followed by the message.
    void builtInFunctions_data()
    {
        QTest::addColumn<bool>("plantNls");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, bool nls, const QString &sql, const QString &expected) {
            QTest::addRow("%s", name) << nls << sql << expected;
        };
        // FM drops the padding, G is the group separator and D the decimal one; the plant settings
        // make them '.' and ',', and the defaults make them ',' and '.'.
        const QString money = u"'FM999G999G999G990D990'"_s;
        row("to_char null", false, u"to_char(NULL)"_s, u"<null>"_s);
        row("to_char null with model", true, u"to_char(NULL, '09')"_s, u"<null>"_s);
        row("to_char null model", true, u"to_char(1, NULL)"_s, u"<null>"_s);
        // The '09' model has two digit places plus one for the sign, so every result is three
        // characters: a blank or '-', then the digits, with the 0 forcing a leading zero.
        row("09 one", false, u"to_char(1, '09')"_s, u" 01"_s);
        row("09 negative", false, u"to_char(-1, '09')"_s, u"-01"_s);
        row("09 zero", false, u"to_char(0, '09')"_s, u" 00"_s);
        // 123 needs three digits where the model has two, so all three places become '#'.
        row("09 too wide", false, u"to_char(123, '09')"_s, u"###"_s);
        row("09 real", false, u"to_char(7.0, '09')"_s, u" 07"_s);
        // Halves round away from zero: 12.5 gives 13 and -12.5 gives -13.
        row("09 rounds half up", false, u"to_char(12.5, '09')"_s, u" 13"_s);
        row("09 rounds half away", false, u"to_char(-12.5, '09')"_s, u"-13"_s);
        row("money grouped", true, u"to_char(1234567.5, "_s + money + u")"_s, u"1.234.567,500"_s);
        row("money below one", true, u"to_char(0.5, "_s + money + u")"_s, u"0,500"_s);
        row("money zero", true, u"to_char(0, "_s + money + u")"_s, u"0,000"_s);
        row("money negative", true, u"to_char(-2.25, "_s + money + u")"_s, u"-2,250"_s);
        // Rounds half up at the third decimal, so 2.0005 gives 2,001.
        row("money decimal rounding", true, u"to_char(2.0005, "_s + money + u")"_s, u"2,001"_s);
        // 0.1 + 0.2 is not exactly 0.3 as a double, yet it must still print as 0,300.
        row("money float sum", true, u"to_char(0.1 + 0.2, "_s + money + u")"_s, u"0,300"_s);
        row("money twelve digits", true, u"to_char(999999999999, "_s + money + u")"_s,
            u"999.999.999.999,000"_s);
        // 1e13 has 14 integer digits against the model's 12. The model without FM has 19 places,
        // and one more for the sign gives 20 '#'.
        row("money overflow", true, u"to_char(1e13, "_s + money + u")"_s, QString(20, u'#'));
        row("money default nls", false, u"to_char(1234567.5, "_s + money + u")"_s,
            u"1,234,567.500"_s);
        // Without FM the result is padded to the model's width plus the sign: 7 characters, "
        // 5.50".
        row("padded model", false, u"to_char(5.5, '999D99')"_s, u"   5.50"_s);
        // With nines only, a zero integer part prints blank: sign place, two blanks for "99", then
        // ".50".
        row("nines show blank zero", false, u"to_char(0.5, '99.99')"_s, u"   .50"_s);
        row("bad model", false, u"to_char(1, 'X9')"_s, u"error: ORA-01481: invalid number format model"_s);
        row("plain integer", false, u"to_char(10)"_s, u"10"_s);
        // Without a model, fractions lose the leading zero (0.5 gives ".5") and whole reals drop
        // ".0" (100.0 gives "100").
        row("plain fraction", false, u"to_char(0.5)"_s, u".5"_s);
        row("plain negative fraction", false, u"to_char(-0.5)"_s, u"-.5"_s);
        row("plain fraction plant nls", true, u"to_char(1.25)"_s, u"1,25"_s);
        row("plain whole real", false, u"to_char(100.0)"_s, u"100"_s);
        row("plain float sum", false, u"to_char(0.1 + 0.2)"_s, u".3"_s);
        // Text that reads as a date goes through the date format: DD-MON-YY under the defaults and
        // DD/MM/YY under the plant settings, with the time dropped in both.
        row("date default format", false, u"to_char('2024-03-05 00:00:00')"_s, u"05-MAR-24"_s);
        row("date plant format", true, u"to_char('2024-03-05 13:10:00')"_s, u"05/03/24"_s);
        row("date with model", false, u"to_char('2024-03-05 13:10:09', 'DD/MM/YYYY HH24:MI:SS')"_s,
            u"05/03/2024 13:10:09"_s);
        row("text unchanged", false, u"to_char('texto')"_s, u"texto"_s);
        // decode compares the first argument with each search value in turn and returns the result
        // of the first match, else the trailing default, else NULL; two NULLs count as a match.
        row("decode match", false, u"decode(1, 1, 'a', 'b')"_s, u"a"_s);
        row("decode default", false, u"decode(2, 1, 'a', 'b')"_s, u"b"_s);
        row("decode no default", false, u"decode(2, 1, 'a')"_s, u"<null>"_s);
        row("decode second pair", false, u"decode(3, 1, 'a', 3, 'c', 'd')"_s, u"c"_s);
        row("decode null matches null", false, u"decode(NULL, NULL, 'n', 'x')"_s, u"n"_s);
        row("decode null expr", false, u"decode(NULL, 1, 'a', 'd')"_s, u"d"_s);
        row("decode null search", false, u"decode(1, NULL, 'a', 'd')"_s, u"d"_s);
        row("decode real and integer", false, u"decode(5.0, 5, 'eq')"_s, u"eq"_s);
        row("decode text", false, u"decode('A', 'A', 'x')"_s, u"x"_s);
        // The comparison crosses types: text '1' matches 1, and 1.5 matches '1.5'.
        row("decode text as number", false, u"decode('1', 1, 'num')"_s, u"num"_s);
        row("decode number as text", false, u"decode(1.5, '1.5', 't', 'f')"_s, u"t"_s);
        // These rows use decode as an optional filter. A filter value of 0 returns s itself, so s
        // = s keeps every non-NULL row, any other value keeps only rows equal to it, and a NULL s
        // never passes.
        row("decode zero means all", false,
            u"(select count(*) from (select 7 s) where s = decode(0.0, 0, s, 0.0))"_s, u"1"_s);
        row("decode value selects", false,
            u"(select count(*) from (select 7 s) where s = decode(5.0, 0, s, 5.0))"_s, u"0"_s);
        row("decode zero skips null", false,
            u"(select count(*) from (select NULL s) where s = decode(0.0, 0, s, 0.0))"_s, u"0"_s);
        // Dates as the plant's statements compare them: one form for every stored form of
        // a day, and a clear error for a value that is no date.
        const QString notADate = u"error: Valor inválido no banco da planta: a coluna DATA_FATURAMENTO "
                                 "(DATE) da tabela KERVA_VEN.PEDIDO tem %1, que não é uma data, na "
                                 "linha de SEQUENCIAL_PEDIDO 7."_s;
        // Wraps a value in kerva_data with the column name and the row key 7 that the error
        // message quotes.
        const auto data = [](const QString &value) -> QString {
            return u"kerva_data("_s + value + u", 'kerva_ven.pedido.data_faturamento', 7)"_s;
        };
        // A date alone becomes midnight and 'T' reads like a space, so each stored form of a day
        // gives the same "YYYY-MM-DD HH:MM:SS" text.
        row("date alone is midnight", false, data(u"'2024-03-05'"_s), u"2024-03-05 00:00:00"_s);
        row("date with time", false, data(u"'2024-03-05 13:10:09'"_s), u"2024-03-05 13:10:09"_s);
        row("date with T", false, data(u"'2024-03-05T13:10:09'"_s), u"2024-03-05 13:10:09"_s);
        row("date null", false, data(u"NULL"_s), u"<null>"_s);
        row("date leap day", false, data(u"'2024-02-29'"_s), u"2024-02-29 00:00:00"_s);
        // Impossible calendar days, year zero, hour 24, the Brazilian form, plain numbers and
        // blobs are all refused, and the message names the kind of value it found.
        row("date not in a leap year", false, data(u"'2023-02-29'"_s), notADate.arg(u"o texto '2023-02-29'"_s));
        row("date year zero", false, data(u"'0000-01-01'"_s), notADate.arg(u"o texto '0000-01-01'"_s));
        row("date hour 24", false, data(u"'2024-03-05 24:00:00'"_s),
            notADate.arg(u"o texto '2024-03-05 24:00:00'"_s));
        row("date Brazilian form", false, data(u"'05/03/2024'"_s), notADate.arg(u"o texto '05/03/2024'"_s));
        row("date as a day number", false, data(u"45356"_s), notADate.arg(u"o número 45356"_s));
        row("date as a blob", false, data(u"x'00'"_s), notADate.arg(u"um valor binário de 1 byte"_s));
        // nvl returns its first argument unless that is NULL.
        row("nvl null", false, u"nvl(NULL, 3)"_s, u"3"_s);
        row("nvl value", false, u"nvl(2, 3)"_s, u"2"_s);
        row("nvl both null", false, u"nvl(NULL, NULL)"_s, u"<null>"_s);
        // The code joins, with '-', the company zero-padded to three digits, the sif, and the date
        // as two-digit year, month and day; a NULL date gives NULL.
        row("traceability code", true,
            u"formata_cod_rastreabilidade(1, 2015, '2024-03-04 00:00:00')"_s, u"001-2015-240304"_s);
        row("traceability code from table", true,
            u"(select formata_cod_rastreabilidade(codigo_empresa, sif, '2023-12-31 08:00:00')"
            " from kerva_fis.empresa)"_s,
            u"001-2015-231231"_s);
        row("traceability code null date", true,
            u"formata_cod_rastreabilidade(1, 2015, NULL)"_s, u"<null>"_s);
        // upper and lower also fold accented letters, keep digits and signs, turn the empty string
        // into NULL, and render numbers in the connection's format (1.5 as "1,5" on plantDb).
        row("upper folds accents", false, u"upper('açougue são joão')"_s, u"AÇOUGUE SÃO JOÃO"_s);
        row("lower folds accents", false, u"lower('AÇOUGUE SÃO JOÃO')"_s, u"açougue são joão"_s);
        row("upper keeps digits and signs", false, u"upper('d''avila 50% a_b')"_s,
            u"D'AVILA 50% A_B"_s);
        row("upper null", false, u"upper(NULL)"_s, u"<null>"_s);
        row("lower null", false, u"lower(NULL)"_s, u"<null>"_s);
        row("upper empty is null", false, u"upper('')"_s, u"<null>"_s);
        row("lower empty is null", false, u"lower('')"_s, u"<null>"_s);
        row("upper integer", false, u"upper(12)"_s, u"12"_s);
        row("lower fraction plant nls", true, u"lower(1.5)"_s, u"1,5"_s);
        row("lower of a column", true,
            u"(select lower(razao_social) from kerva_fis.empresa where codigo_empresa = 1)"_s,
            u"frigorífico teste ltda"_s);
        row("upper matches accented search", false,
            u"(select count(*) from (select 'Açougue Central' n) where upper(n) like 'AÇOUGUE%')"_s,
            u"1"_s);
        // LIKE tells case apart, for accented letters and with ESCAPE too, unlike SQLite's default
        // LIKE, which folds ASCII case.
        row("like tells case apart", false, u"'abc' LIKE 'ABC'"_s, u"0"_s);
        row("like matches same case", false, u"'abc' LIKE 'a%'"_s, u"1"_s);
        row("like accented case apart", false, u"'ação' LIKE 'AÇÃO'"_s, u"0"_s);
        row("like with escape tells case apart", false, u"'a%c' LIKE 'A!%%' ESCAPE '!'"_s, u"0"_s);
        // '%%' matches any text but not NULL, so only the 'x' row counts.
        row("like %% skips null", false,
            u"(select count(*) from (select 'x' n union all select NULL) where n like '%%')"_s,
            u"1"_s);
    }

    // Prefixes "select" and runs the expression on the connection the row chose, comparing the
    // exact text.
    void builtInFunctions()
    {
        QFETCH(bool, plantNls);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString actual = scalar(plantNls ? plantDb : db, u"select "_s + sql);
        QCOMPARE(actual, expected);
    }

    // On a fresh connection without the role, every contract routine fails with ORA-01031. A wrong
    // or NULL role password fails with ORA-01979 and leaves the role off, and only the right one
    // turns the routines on.
    void roleGuardsContractRoutines()
    {
        sqlite3 *handle = fx.open();
        for (const QString &call : {u"kerva_set_nls_parameters()"_s, u"kerva_get_empresa()"_s,
                                    u"kerva_set_empresa(1)"_s, u"kerva_permissao_empresa(1)"_s}) {
            QCOMPARE(scalar(handle, u"select "_s + call),
                     u"error: ORA-01031: insufficient privileges"_s);
        }
        const QString refused =
            u"error: ORA-01979: missing or invalid password for role 'KERVA_USER'"_s;
        const QString wrong = fx.rolePassword + u"X"_s;
        QCOMPARE(scalar(handle, u"select kerva_set_role(?)"_s, {wrong}), refused);
        QCOMPARE(scalar(handle, u"select kerva_set_role(NULL)"_s), refused);
        // A refused attempt must not have enabled anything.
        QCOMPARE(scalar(handle, u"select kerva_get_empresa()"_s),
                 u"error: ORA-01031: insufficient privileges"_s);
        enableRole(handle);
        // Once enabled, kerva_get_empresa gives NULL because no company has been set on this
        // connection.
        QCOMPARE(scalar(handle, u"select kerva_get_empresa()"_s), u"<null>"_s);
        sqlite3_close(handle);
    }

    void companyOfTheSessionAndPermissions()
    {
        // The user name is trimmed and upper-cased before it is checked, as kerva_user shows.
        sqlite3 *handle = fx.open(u"  TeStEr "_s, fx.password);
        enableRole(handle);
        QCOMPARE(scalar(handle, u"select kerva_user()"_s), u"TESTER"_s);
        // A real 12.0 is read back as the integer 12, and 0 is kept as a company rather than taken
        // as unset.
        QCOMPARE(scalar(handle, u"select kerva_set_empresa(?)"_s, {12.0}), u"<null>"_s);
        QCOMPARE(scalar(handle, u"select kerva_get_empresa()"_s), u"12"_s);
        QCOMPARE(scalar(handle, u"select kerva_set_empresa(0)"_s), u"<null>"_s);
        QCOMPARE(scalar(handle, u"select kerva_get_empresa()"_s), u"0"_s);
        // The company belongs to this connection only.
        sqlite3 *other = fx.open();
        enableRole(other);
        // The other connection still has no company: the setting belongs to each connection.
        QCOMPARE(scalar(other, u"select kerva_get_empresa()"_s), u"<null>"_s);
        sqlite3_close(other);

        // 1 and 2 were given to the fixture and 9 was not; NULL gives 0, not NULL.
        QCOMPARE(scalar(handle, u"select kerva_permissao_empresa(1)"_s), u"1"_s);
        QCOMPARE(scalar(handle, u"select kerva_permissao_empresa(?)"_s, {2.0}), u"1"_s);
        QCOMPARE(scalar(handle, u"select kerva_permissao_empresa(9)"_s), u"0"_s);
        QCOMPARE(scalar(handle, u"select kerva_permissao_empresa(NULL)"_s), u"0"_s);
        // kerva_sysdate returns text in the "YYYY-MM-DD HH:MM:SS" form.
        const QString now = scalar(handle, u"select kerva_sysdate()"_s);
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s).match(now).hasMatch(),
                 qPrintable(now));
        sqlite3_close(handle);
    }

    // Rows of kerva.clausula_in belong to their connection: b sees only its own row, its deletes
    // leave a's rows alone, and a new connection starts empty.
    void keySetsArePrivateToTheirConnection()
    {
        sqlite3 *a = fx.open();
        sqlite3 *b = fx.open();
        PLANT_EXEC(a, "INSERT INTO kerva.clausula_in (chave, numero) VALUES (1, 10), (1, 11), (2, 5)");
        PLANT_EXEC(b, "INSERT INTO kerva.clausula_in (chave, numero) VALUES (1, 99)");
        QCOMPARE(scalar(b, u"select count(*) from kerva.clausula_in"_s), u"1"_s);
        PLANT_EXEC(b, "DELETE FROM kerva.clausula_in WHERE chave = 1");
        // A DELETE with no WHERE on b must still remove b's rows only.
        PLANT_EXEC(b, "DELETE FROM kerva.clausula_in");
        QCOMPARE(scalar(a, u"select count(*) from kerva.clausula_in where chave = 1"_s), u"2"_s);
        // The test expects a's three numbers in insertion order.
        QCOMPARE(scalar(a, u"select group_concat(numero) from kerva.clausula_in"_s), u"10,11,5"_s);
        // Both still see the same plant tables under every schema name.
        QCOMPARE(scalar(b, u"select razao_social from kerva_fis.empresa"_s),
                 u"FRIGORÍFICO TESTE LTDA"_s);
        // The plant tables are shared and reachable under the kerva_fis, kerva_ven, kerva_pec and
        // kerva_pcp schema names; the cross join of three empty tables counts 0.
        QCOMPARE(scalar(a, u"select count(*) from kerva_ven.pedido, kerva_pec.lote_abate,"
                           " kerva_pcp.tabela_pcp"_s),
                 u"0"_s);
        sqlite3_close(b);
        sqlite3 *c = fx.open();
        // A new connection starts with no key-set rows.
        QCOMPARE(scalar(c, u"select count(*) from kerva.clausula_in"_s), u"0"_s);
        sqlite3_close(c);
        // a's rows outlive the other connections closing.
        QCOMPARE(scalar(a, u"select count(*) from kerva.clausula_in"_s), u"3"_s);
        sqlite3_close(a);
    }

    // createPlantDatabase refuses any existing path: a foreign file keeps its bytes, the fixture's
    // own plant file is not replaced, and a path whose directory is missing throws without
    // creating anything.
    void createNeverOverwrites()
    {
        QFile existing(fx.dir.filePath(u"existing.db"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        QVERIFY_THROWS_EXCEPTION(ModuleError, plantdb::createPlantDatabase(
                                                  existing.fileName(), fx.user, fx.password,
                                                  fx.rolePassword));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep me"));

        QVERIFY_THROWS_EXCEPTION(ModuleError, plantdb::createPlantDatabase(
                                                  fx.path, fx.user, fx.password, fx.rolePassword));
        const QString noDir = fx.dir.filePath(u"missing/plant.db"_s);
        QVERIFY_THROWS_EXCEPTION(ModuleError, plantdb::createPlantDatabase(
                                                  noDir, fx.user, fx.password, fx.rolePassword));
        QVERIFY(!QFile::exists(noDir));
    }

    // New databases hold libsodium's Argon2id strings: 2 passes over 19 MiB for real
    // databases, the library's minimum only when a test asks for it explicitly.
    void passwordsAreArgon2idStrings_data()
    {
        // The cost travels through the data table as an int and is cast back to HashCost.
        QTest::addColumn<int>("cost");
        QTest::addColumn<QString>("prefix");
        // The prefix carries version, memory in KiB, passes and lanes; 19456 KiB is 19 MiB.
        QTest::addRow("standard") << int(plantdb::HashCost::Standard) << u"$argon2id$v=19$m=19456,t=2,p=1$"_s;
        QTest::addRow("test minimum") << int(plantdb::HashCost::TestMinimum) << u"$argon2id$v=19$m=8,t=1,p=1$"_s;
    }
    void passwordsAreArgon2idStrings()
    {
        QFETCH(int, cost);
        QFETCH(QString, prefix);
        const QString path = fx.dir.filePath(u"argon%1.db"_s.arg(cost));
        plantdb::createPlantDatabase(path, fx.user, fx.password, fx.rolePassword, {1},
                                     plantdb::HashCost(cost));
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        for (const char *table : {"kerva_usuario", "kerva_papel"}) {
            // For both tables the encoded string sits in hash alone, while sal has length 0 and
            // iteracoes is 0.
            const QString select = u"select hash || '|' || length(sal) || '|' || iteracoes from "_s
                                   + QLatin1StringView(table);
            const QStringList row = scalar(raw, select).split(u'|');
            QCOMPARE(row.size(), 3);
            QVERIFY2(row[0].startsWith(prefix), qPrintable(row[0]));
            QCOMPARE(row[1], u"0"_s);
            QCOMPARE(row[2], u"0"_s);
        }
        sqlite3_close(raw);
        // The same password hashed twice gives two strings (a fresh salt each time).
        QVERIFY(plantdb::PasswordHash::create(fx.password, plantdb::HashCost::TestMinimum).hash
                != plantdb::PasswordHash::create(fx.password, plantdb::HashCost::TestMinimum).hash);

        sqlite3 *session = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &session, SQLITE_OPEN_READWRITE, nullptr);
        // Logging in and enabling the role against the new strings proves they verify; a wrong
        // role password must still fail.
        plantdb::prepareSession(session, path, fx.user, fx.password);
        QCOMPARE(scalar(session, u"select kerva_set_role(?)"_s, {fx.rolePassword}), u"<null>"_s);
        QCOMPARE(scalar(session, u"select kerva_set_role(?)"_s, {QString(fx.rolePassword + u"X"_s)}),
                 u"error: ORA-01979: missing or invalid password for role 'KERVA_USER'"_s);
        sqlite3_close(session);
    }

    // Rows written by earlier versions (PBKDF2-HMAC-SHA256, salt and iteration count in
    // their own columns) still log in and enable the role; wrong passwords still fail.
    void earlierPbkdf2RowsStillVerify()
    {
        const QString path = fx.dir.filePath(u"earlier.db"_s);
        plantdb::createPlantDatabase(path, fx.user, fx.password, fx.rolePassword, {1},
                                     plantdb::HashCost::TestMinimum);
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // A fixed 16-byte salt for both rewritten rows.
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        for (const auto &[table, secret] : {std::pair{"kerva_usuario", fx.password},
                                            std::pair{"kerva_papel", fx.rolePassword}}) {
            sqlite3_stmt *update = nullptr;
            // Replaces each row with a PBKDF2 salt, 20000 iterations and the raw derived key in
            // hash.
            const QByteArray sql = "UPDATE " + QByteArray(table) + " SET sal = ?1, iteracoes = 20000, hash = ?2";
            QCOMPARE(sqlite3_prepare_v2(raw, sql.constData(), -1, &update, nullptr), SQLITE_OK);
            const QByteArray hash = plantdb::PasswordHash::pbkdf2(secret, salt, 20000);
            sqlite3_bind_blob(update, 1, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(update, 2, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(update), SQLITE_DONE);
            sqlite3_finalize(update);
        }
        sqlite3_close(raw);

        sqlite3 *session = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &session, SQLITE_OPEN_READWRITE, nullptr);
        plantdb::prepareSession(session, path, fx.user, fx.password);
        // A wrong role password first, then the right one on the same connection: a refusal does
        // not block a later correct attempt.
        QCOMPARE(scalar(session, u"select kerva_set_role(?)"_s, {QString(fx.rolePassword + u"X"_s)}),
                 u"error: ORA-01979: missing or invalid password for role 'KERVA_USER'"_s);
        QCOMPARE(scalar(session, u"select kerva_set_role(?)"_s, {fx.rolePassword}), u"<null>"_s);
        sqlite3_close(session);
        session = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &session, SQLITE_OPEN_READWRITE, nullptr);
        // A wrong login password against a PBKDF2 row throws from prepareSession.
        QVERIFY_THROWS_EXCEPTION(ModuleError, plantdb::prepareSession(session, path, fx.user, fx.password + u"X"_s));
        sqlite3_close(session);
    }

    // A string written with other limits (libsodium's interactive 64 MiB, as an earlier
    // version stored it) carries them and still verifies.
    void argon2idStringsWithOtherLimitsStillVerify()
    {
        plantdb::PasswordHash stored;
        // matches takes the cost from the stored string itself, not from HashCost.
        stored.hash = "$argon2id$v=19$m=65536,t=2,p=1$MvJaMkFRicfISIMKnpTjsg$"
                      "INS5Ok6VBKBrcoFKxLRDn/Dhnh6Om55txJJpjA1ir4E";
        QVERIFY(stored.matches(u"Senha2024"_s));
        QVERIFY(!stored.matches(u"Senha2025"_s));
    }

    // A crafted row that asks for hours of hashing or gigabytes of memory is refused before
    // any hashing, for the user's login as for the role, with a message that says why.
    void storedHashBeyondTheLimitsIsRefusedAtOnce_data()
    {
        // Each row crafts a stored value whose cost is beyond a limit, together with the text the
        // refusal must quote.
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("iterations");
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<QString>("excess");
        // The salt and hash part of the valid string above, so only the parameters make a row
        // differ.
        const QByteArray tail = "$MvJaMkFRicfISIMKnpTjsg$INS5Ok6VBKBrcoFKxLRDn/Dhnh6Om55txJJpjA1ir4E";
        const QByteArray pbkdf2(32, 'x');
        // The rows place the limits: PBKDF2 refuses 1000001 iterations, Argon2 refuses 11 passes,
        // 4194304 KiB and 255 lanes. 2^40 needs a qint64, an m past 64 bits is reported as the
        // largest 64-bit value, and a string without a version still has its passes checked.
        const struct {
            const char *name;
            qint64 iterations;
            QByteArray hash;
            QString excess;
        } rows[] = {
            {"PBKDF2 2^31-1 iterations", 2147483647, pbkdf2, u"2147483647 iterações do PBKDF2"_s},
            {"PBKDF2 just over the limit", 1000001, pbkdf2, u"1000001 iterações do PBKDF2"_s},
            {"PBKDF2 beyond 32 bits", Q_INT64_C(1) << 40, pbkdf2, u"1099511627776 iterações do PBKDF2"_s},
            {"Argon2id t=2^32-1", 0, "$argon2id$v=19$m=19456,t=4294967295,p=1" + tail,
             u"t=4294967295 passagens do Argon2"_s},
            {"Argon2id t just over", 0, "$argon2id$v=19$m=19456,t=11,p=1" + tail,
             u"t=11 passagens do Argon2"_s},
            {"Argon2id 4 GiB", 0, "$argon2id$v=19$m=4194304,t=2,p=1" + tail,
             u"m=4194304 KiB de memória do Argon2"_s},
            {"Argon2id beyond 64 bits", 0, "$argon2id$v=19$m=99999999999999999999999,t=2,p=1" + tail,
             u"m=18446744073709551615 KiB"_s},
            {"Argon2id 255 lanes", 0, "$argon2id$v=19$m=19456,t=2,p=255" + tail,
             u"p=255 linhas paralelas do Argon2"_s},
            {"Argon2i without version", 0, "$argon2i$m=19456,t=99,p=1" + tail,
             u"t=99 passagens do Argon2"_s},
        };
        // Every row runs for both the user table and the role table.
        for (const char *table : {"kerva_usuario", "kerva_papel"}) {
            for (const auto &r : rows) {
                QTest::addRow("%s, %s", table, r.name) << QString::fromLatin1(table) << r.iterations
                                                       << r.hash << r.excess;
            }
        }
    }

    void storedHashBeyondTheLimitsIsRefusedAtOnce()
    {
        QFETCH(QString, table);
        QFETCH(qint64, iterations);
        QFETCH(QByteArray, hash);
        QFETCH(QString, excess);
        const QString path = fx.dir.filePath(u"crafted.db"_s);
        // createPlantDatabase refuses an existing file, so each row first removes the one the
        // previous row made.
        plantdb::removeDatabaseFiles(path);
        plantdb::createPlantDatabase(path, fx.user, fx.password, fx.rolePassword, {1},
                                     plantdb::HashCost::TestMinimum);
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // "returning 'ok'" makes the update yield one value, so scalar confirms that it ran.
        QCOMPARE(scalar(raw, u"update "_s + table + u" set sal = x'00112233', iteracoes = ?, hash = ?"
                                                    " returning 'ok'"_s,
                        {iterations, hash}),
                 u"ok"_s);
        sqlite3_close(raw);

        // A crafted user row makes prepareSession throw, while a crafted role row lets the login
        // pass and turns kerva_set_role into an error text, which is why only the role message
        // starts with "error: ".
        const bool user = table == u"kerva_usuario"_s;
        sqlite3 *session = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &session, SQLITE_OPEN_READWRITE, nullptr);
        QString message;
        try {
            plantdb::prepareSession(session, path, fx.user, fx.password);
            message = scalar(session, u"select kerva_set_role(?)"_s, {fx.rolePassword});
        } catch (const ModuleError &e) {
            message = e.message();
        }
        sqlite3_close(session);
        const QString owner = user ? u"O hash da senha do usuário TESTER"_s
                                   : u"error: O hash da senha do papel KERVA_USER"_s;
        QVERIFY2(message.startsWith(owner), qPrintable(message));
        QVERIFY2(message.contains(excess), qPrintable(message));
        QVERIFY2(message.contains(u"o acesso foi recusado"_s), qPrintable(message));
    }

    // The plant file deleted or replaced after the login was checked and before the
    // attaches: the connect fails with a clear message, never creates a file, and never
    // reads one file under some names and another under others.
    void fileReplacedDuringTheConnectIsRefused_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addRow("deleted with its journal files") << false;
        QTest::addRow("another plant file renamed over it") << true;
    }

    // The hook runs after the login check and before the attaches; it either renames other.db over
    // the plant file or deletes the plant file and its journal files.
    void fileReplacedDuringTheConnectIsRefused()
    {
        QFETCH(bool, replaced);
        const QString path = fx.dir.filePath(u"replaced.db"_s);
        const QString other = fx.dir.filePath(u"other.db"_s);
        for (const QString &p : {path, other})
            plantdb::removeDatabaseFiles(p);
        for (const QString &p : {path, other})
            plantdb::createPlantDatabase(p, fx.user, fx.password, fx.rolePassword, {1},
                                         plantdb::HashCost::TestMinimum);
        QFile otherFile(other);
        QVERIFY(otherFile.open(QIODevice::ReadOnly));
        const QByteArray otherBytes = otherFile.readAll();
        otherFile.close();

        plantdb::setBeforeAttachForTesting([&] {
            if (replaced)
                QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
            else
                plantdb::removeDatabaseFiles(path);
        });
        // Opened as Qt's driver opens it: a name it may not find, it would create.
        sqlite3 *handle = nullptr;
        // With CREATE set, the absence check after a deletion shows that prepareSession made no
        // new file.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
        QString message;
        try {
            plantdb::prepareSession(handle, path, fx.user, fx.password);
        } catch (const ModuleError &e) {
            message = e.message();
        }
        // Clears the hook so that later connects run without it.
        plantdb::setBeforeAttachForTesting({});
        sqlite3_close(handle);
        QCOMPARE(message, path + u": o arquivo do banco da planta foi apagado ou trocado durante a "
                                 "conexão; conecte de novo"_s);
        // A file renamed in must keep other.db's bytes, so nothing wrote to it.
        if (replaced) {
            QFile now(path);
            QVERIFY(now.open(QIODevice::ReadOnly));
            QCOMPARE(now.readAll(), otherBytes);
        } else {
            // Neither the file nor its WAL, shared-memory or rollback journal may exist
            // afterwards.
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QVERIFY2(!QFile::exists(path + QLatin1StringView(suffix)), suffix);
        }
    }

    // The file holds password hashes and every plant row: its owner alone may read it.
    void newDatabaseIsReadableByItsOwnerOnly()
    {
        const QString path = fx.dir.filePath(u"private.db"_s);
        const mode_t old = umask(0);  // the most permissive umask a user could have
        plantdb::createPlantDatabase(path, fx.user, fx.password, fx.rolePassword, {1},
                                     plantdb::HashCost::TestMinimum);
        umask(old);
        // Owner read and write only, checked through Qt's flags and then through the raw mode
        // bits.
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser);
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        // stat shows the raw bits, so group or other bits that Qt's flags might not show would
        // fail here.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // Rows give the file name, what to put there, the user, whether the password is right, and a
    // text the error must contain.
    void connectErrors_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("message");
        QTest::addRow("missing file") << u"nothing.db"_s << QByteArray() << u"tester"_s << true
                                      << u"não existe"_s;
        QTest::addRow("directory") << u"folder"_s << QByteArray() << u"tester"_s << true
                                   << u"é uma pasta"_s;
        QTest::addRow("not sqlite") << u"notes.txt"_s << QByteArray("just some text, long enough")
                                    << u"tester"_s << true << u"não é um arquivo SQLite"_s;
        // QByteArray("") is empty but not null, so an empty file is written; QByteArray() is null,
        // so nothing is written.
        QTest::addRow("empty file") << u"empty.db"_s << QByteArray("") << u"tester"_s << true
                                    << u"não é um banco da planta (falta o esquema)"_s;
        // "sqlite" is a marker: the branch below builds a real SQLite file holding one unrelated
        // table.
        QTest::addRow("sqlite without schema") << u"other.db"_s << QByteArray("sqlite")
                                               << u"tester"_s << true
                                               << u"não é um banco da planta (falta o esquema)"_s;
        // A wrong password and an unknown user give the same ORA-01017 text.
        QTest::addRow("wrong password") << u"plant.db"_s << QByteArray() << u"tester"_s << false
                                        << u"ORA-01017: invalid username/password; logon denied"_s;
        QTest::addRow("unknown user") << u"plant.db"_s << QByteArray() << u"nobody"_s << true
                                      << u"ORA-01017: invalid username/password; logon denied"_s;
    }

    void connectErrors()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, user);
        QFETCH(bool, rightPassword);
        QFETCH(QString, message);
        const QString path = fx.dir.filePath(fileName);
        if (fileName == u"folder"_s) {
            QVERIFY(QDir(fx.dir.path()).mkpath(fileName));
        } else if (content == "sqlite") {
            sqlite3 *other = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            sqlite3_exec(other, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        } else if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Only a regular file's bytes are saved; a missing name or the folder skips this.
        const bool existed = QFileInfo(path).isFile();
        QByteArray before;
        if (existed) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }

        sqlite3 *handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        // The appended "?" makes the password wrong while keeping it known, so the message can be
        // checked for it.
        const QString password = rightPassword ? fx.password : fx.password + u"?"_s;
        QString caught;
        try {
            plantdb::prepareSession(handle, path, user, password);
        } catch (const ModuleError &e) {
            caught = e.message();
        }
        sqlite3_close(handle);
        QVERIFY2(caught.contains(message), qPrintable(caught));
        // The error text never quotes the password that was tried.
        QVERIFY(!caught.contains(password));
        // Nothing was created or changed by the failed connect.
        if (!existed) {
            // The folder was made before the connect and may stay; any other missing name must
            // still be missing.
            QVERIFY(fileName == u"folder"_s || !QFile::exists(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }
};

QTEST_GUILESS_MAIN(TstPlantSession)
#include "tst_plantsession.moc"
