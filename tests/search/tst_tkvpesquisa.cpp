// The lookup button and its options over a small item table: parameter derivation and
// substitution (hostile values included), the code validation through the database and
// through the dialog's kept result, the return-edit hooks, the lookup and its pick, the
// test switch, assignment and missing settings.
#include "searchfixture.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/decimal.h"
#include "data/query.h"
#include "input/tkvdbedit.h"
#include "search/lookupparameters.h"
#include "search/tf_pesquisaglobal_kv.h"
#include "search/tkvpesquisa.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Code columns of three kinds: text, integer (NUMBER(6,0)) and exact decimal (NUMBER(10,0)).
const QString ItemTable = uR"(
CREATE TABLE lk_item (cod_txt VARCHAR2(10), cod_int NUMBER(6,0), cod_dec NUMBER(10,0),
                      nome VARCHAR2(40), grupo NUMBER(3,0));
INSERT INTO lk_item VALUES ('abc', 12, 1234567890, 'Alcatra', 1);
INSERT INTO lk_item VALUES ('D''AVILA', 7, 9876543210, 'Picanha', 1);
INSERT INTO lk_item VALUES ('XYZ', 30, 5, NULL, 2);
CREATE TABLE x (id INTEGER);
INSERT INTO x VALUES (1);
CREATE TABLE lk_pedido (id NUMBER(6,0), cod_int NUMBER(6,0));
INSERT INTO lk_pedido VALUES (1, NULL);
)"_s;

// Drives a TkvPesquisa button and its TDorvelta options against the lk_item table that
// initTestCase creates through SearchFixture. Each test gets a fresh window from init, with the
// return edit, description label and connection already set. Tests either call the options
// directly (derivation, substitutedSql, ValidaCodigo) or act as a user: typeAndLeave moves focus
// out of the return edit, and lookUp clicks the button and handles the modal dialog through
// whenModalShown. Results are read from the label, the edit, fx.messages, the events list that
// handlers append to, and table x, which must keep its single row.
QString itemSql(const QString &codeColumn)
{
    return u"SELECT %1 \"Código\", nome \"Nome\" FROM lk_item"_s.arg(codeColumn);
}

// Ordered by cod_int, so the rows come as 7, 12, 30, and the dialog's first row, the one a pick
// takes, is code 7.
const QString ByCodeSql = u"SELECT cod_int \"Código\", nome \"Nome\" FROM lk_item ORDER BY cod_int"_s;

} // namespace

class TstTkvPesquisa : public QObject
{
    Q_OBJECT

private:
    // Holds the database connection and collects every shown message in fx.messages; init clears
    // those messages.
    SearchFixture fx;
    // Rebuilt by init and deleted by cleanup, which also removes edit, other, label and button,
    // since they are its children.
    QWidget *window = nullptr;
    QLineEdit *edit = nullptr;
    // The focus target: giving it the focus is what leaves the return edit.
    QLineEdit *other = nullptr;
    QLabel *label = nullptr;
    TkvPesquisa *button = nullptr;
    // Handlers append markers here, so tests can check which handlers ran and in what order.
    QStringList events;

    // The options are always reached through the current window's button.
    TDorvelta &options() { return *button->DorveltaOptions(); }
    // Sets the query and the usual code/description positions.
    void useQuery(const QString &sql)
    {
        options().setSQL(QStringList{sql});
        // Positions count from 1 here: 1 is the Código column and 2 is Nome.
        options().setResult(1);
        options().setResultDesc(2);
    }
    // Gives the return edit handlers of its own, as a form does before the options take it.
    void ownHandlers(const EditHandlers::ExitHandler &exit, const EditHandlers::KeyHandler &key = {})
    {
        // Detaching first makes the handlers set next belong to the edit itself, so
        // setReturn(edit) keeps them and calls them after its own work.
        options().setReturn(nullptr);
        EditHandlers::setOnExit(edit, exit);
        EditHandlers::setOnKeyDown(edit, key);
        options().setReturn(edit);
    }
    // Leaves the return edit after typing `text` into it.
    void typeAndLeave(const QString &text)
    {
        edit->setFocus();
        // Fails early if the window lacks focus, because without focus leaving the edit would not
        // trigger validation.
        QVERIFY(edit->hasFocus());
        edit->setText(text);
        other->setFocus();
    }
    int rowsOf(const QString &table)
    {
        // Counts through the fixture's connection; tests use it on x to show that the table still
        // holds its one row after hostile text.
        Query q(&fx.connection());
        q.setSql(u"SELECT COUNT(*) FROM "_s + table);
        q.open();
        return q.value(0).toInt();
    }
    // Clicks the button and runs `action` on the lookup dialog once it shows.
    void lookUp(const std::function<void(TF_PesquisaGlobal_kv *)> &action)
    {
        // The handler is armed before the click, since the dialog opens during it; action is
        // expected to close the dialog.
        bool shown = false;
        whenModalShown([&](QWidget *w) {
            shown = true;
            action(qobject_cast<TF_PesquisaGlobal_kv *>(w));
        });
        button->click();
        QVERIFY2(shown, "the lookup dialog never showed");
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void defaults();
    void deriveParameters_data();
    void deriveParameters();
    void substitute_data();
    void substitute();
    void paramByNameReachesTheFirstOfTwo();
    void badParameterValueFails();

    void validateThroughDatabase_data();
    void validateThroughDatabase();
    void validationUsesParametersAndNeverRunsTypedText();
    void validationShowsNullDescriptionEmpty();
    void validationFromKeptResult();
    void validationFromKeptResultTakesNextCode();
    void missingSettingsAreNamed();

    void documentEditExitValidatesOnce();
    void emptyTextRunsNothing();
    void exitRunsValidationThenSavedHandler();
    void f3RunsSavedKeyHandlerThenLookup();
    void keyZeroedBySavedHandlerOpensNothing();
    void switchingReturnGivesHandlersBack();
    void destroyedReturnBecomesNone();

    void lookupPassesSettingsToTheDialog();
    void lookupErrorIsShown();
    void clickHandlerRunsAfterCancelledLookup();
    void pickWritesTextAndDescriptionFromSecondRun();
    void pickWritesBoundField();
    void pickOfNullDescriptionLeavesLabelEmpty();

    void activeRunsTheQueryOnce();
    void activeFailureKeepsItOff();
    void assignCopiesItsSettings();
    void assignFromOtherClassFails();
};

void TstTkvPesquisa::initTestCase()
{
    // Brazilian settings make the comma the decimal separator, which the 1234567890,0 row relies
    // on.
    FormatSettings::current() = FormatSettings::brazilian();
    fx.start();
    // One statement at a time: a later one names a table an earlier one makes.
    for (const QString &statement : ItemTable.split(u';', Qt::SkipEmptyParts)) {
        // The piece after the last semicolon holds only a line break, and the trim check skips it.
        if (!statement.trimmed().isEmpty())
            fx.exec(statement);
    }
}

void TstTkvPesquisa::cleanupTestCase()
{
    fx.stop();
}

void TstTkvPesquisa::init()
{
    // A new window per test keeps focus, handlers and options from carrying over from one test to
    // the next.
    window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    edit = new QLineEdit(window);
    other = new QLineEdit(window);
    label = new QLabel(window);
    button = new TkvPesquisa(window);
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(button),
                       static_cast<QWidget *>(label), static_cast<QWidget *>(other)})
        layout->addWidget(w);
    options().setConnection(&fx.connection());
    options().setReturn(edit);
    options().setDescription(label);
    window->show();
    QApplication::setActiveWindow(window);
    // The focus tests need the window to be truly active before they start.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Messages shown while the window was built are dropped, so each test sees only its own.
    fx.messages.clear();
    events.clear();
}

void TstTkvPesquisa::cleanup()
{
    // Deleting the window also deletes the button, and the options with it, since the options'
    // parent is the button.
    delete window;
    window = nullptr;
}

void TstTkvPesquisa::defaults()
{
    // A button with no parent and no setup shows the plain defaults.
    TkvPesquisa fresh;
    const TDorvelta &o = *fresh.DorveltaOptions();
    QVERIFY(fresh.autoRaise());
    QCOMPARE(o.parent(), &fresh);
    QCOMPARE(o.Active(), false);
    QCOMPARE(o.PacketRecords(), -1);
    QCOMPARE(o.connection(), nullptr);
    QCOMPARE(o.MsgNotFound(), u"...Não Encontrado"_s);
    QCOMPARE(o.Return(), nullptr);
    QVERIFY(o.SQL().isEmpty());
    QCOMPARE(o.Result(), 0);
    QCOMPARE(o.Default(), 1);
    QCOMPARE(o.Operator(), TDorvelta::Contendo);
    QCOMPARE(o.Description(), nullptr);
    QCOMPARE(o.ResultDesc(), 0);
    QCOMPARE(o.Width(), 468);
    QVERIFY(o.Params().isEmpty());
    // PesquisaBanco starts true; the kept-result tests set it to false and check that it returns
    // to true.
    QVERIFY(o.PesquisaBanco);
    QVERIFY(o.Codigo.isNull());
}

void TstTkvPesquisa::deriveParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // Each occurrence becomes its own parameter, in order, and each name keeps its case.
    QTest::addRow("two occurrences") << u"WHERE a = :cod AND b = :COD"_s << QStringList{u"cod"_s, u"COD"_s};
    // Derivation does not skip string literals: the colon in 'HH24:MI:SS' starts a name that runs
    // to the next blank, the quote included.
    QTest::addRow("colon inside a literal")
        << u"WHERE to_char(d, 'HH24:MI:SS') = :hora"_s << QStringList{u"MI:SS'"_s, u"hora"_s};
    // A name ends at a comma, a closing parenthesis, a blank, a line break, a tab, or the end of
    // the text.
    QTest::addRow("ends at comma and parenthesis")
        << u"WHERE a IN (:x,:y) AND b = :z"_s << QStringList{u"x"_s, u"y"_s, u"z"_s};
    QTest::addRow("ends at line breaks and tabs")
        << u"WHERE a = :a\nAND b = :b\r\nAND c = :c\tAND 1 = 1"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::addRow("none") << u"SELECT 1 FROM dual"_s << QStringList{};
    QTest::addRow("at the end") << u"WHERE a = :empresa"_s << QStringList{u"empresa"_s};
}

void TstTkvPesquisa::deriveParameters()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    // Each line becomes one SQL entry, and names spread over several lines still come out in
    // order.
    options().setSQL(sql.split(u'\n'));
    QStringList got;
    for (qsizetype i = 0; i < options().Params().count(); ++i)
        got << options().Params()[i].name();
    QCOMPARE(got, names);
}

void TstTkvPesquisa::substitute_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");  // one per derived parameter, in order
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QString>("expected");
    using P = LookupParam;
    QTest::addRow("integer") << u"a = :n"_s << QVariantList{7} << QList<int>{P::Integer} << u"a = 7"_s;
    // A negative value is written in parentheses.
    QTest::addRow("small integer") << u"a = :n"_s << QVariantList{-3} << QList<int>{P::SmallInt}
                                   << u"a = (-3)"_s;
    // Float values are rounded to a whole number, halves away from zero: 7.5 becomes 8, and -2.5
    // becomes -3.
    QTest::addRow("float rounds to whole") << u"a = :n"_s << QVariantList{7.5} << QList<int>{P::Float}
                                           << u"a = 8"_s;
    // With the parentheses, a -:n becomes a -(-3) rather than a --3, which SQL would read as the
    // start of a comment.
    QTest::addRow("negative after minus") << u"a -:n"_s << QVariantList{-2.5} << QList<int>{P::Float}
                                          << u"a -(-3)"_s;
    // FixedDecimal rounds as well: the .40 is dropped, and all fourteen digits are kept.
    QTest::addRow("fixed decimal") << u"a = :n"_s
                                   << QVariantList{QVariant::fromValue(Decimal::parse(u"12345678901234.40"))}
                                   << QList<int>{P::FixedDecimal} << u"a = 12345678901234"_s;
    // Text is written quoted, with each apostrophe doubled.
    QTest::addRow("text") << u"a = :t"_s << QVariantList{u"D'AVILA"_s} << QList<int>{P::Text}
                          << u"a = 'D''AVILA'"_s;
    QTest::addRow("hostile text") << u"a = :t"_s << QVariantList{u"'; drop table x; --"_s}
                                  << QList<int>{P::Text} << u"a = '''; drop table x; --'"_s;
    // Dates are written as day numbers; by these rows 1899-12-30 is day 0, 1900-01-01 is day 2,
    // and 2024-03-12 is day 45363.
    QTest::addRow("date as day number") << u"a = :d"_s << QVariantList{QDate(2024, 3, 12)}
                                        << QList<int>{P::Date} << u"a = 45363"_s;
    // DateTime and Timestamp drop the time of day, so 18:00 and 01:00 add nothing to the day.
    QTest::addRow("date-time drops the time") << u"a = :d"_s
                                              << QVariantList{QDateTime(QDate(1900, 1, 1), QTime(18, 0))}
                                              << QList<int>{P::DateTime} << u"a = 2"_s;
    QTest::addRow("timestamp") << u"a = :d"_s << QVariantList{QDateTime(QDate(1899, 12, 30), QTime(1, 0))}
                               << QList<int>{P::Timestamp} << u"a = 0"_s;
    // A parameter whose type stays Unknown is left as :x, while a null value with a type writes
    // NULL.
    QTest::addRow("never set") << u"a = :x AND b = :y"_s << QVariantList{QVariant(), 5}
                               << QList<int>{P::Unknown, P::Integer} << u"a = :x AND b = 5"_s;
    QTest::addRow("null value") << u"a = :n"_s << QVariantList{QVariant()} << QList<int>{P::Integer}
                                << u"a = NULL"_s;
    // Occurrences are filled in order, each by its own parameter, whatever the case of the name.
    QTest::addRow("two occurrences in order") << u":a + :A"_s << QVariantList{1, 2}
                                              << QList<int>{P::Integer, P::Integer} << u"1 + 2"_s;
    // :cod is never replaced inside :codigo, whichever name comes first, as the next row also
    // shows.
    QTest::addRow("shorter name first") << u"x = :cod AND y = :codigo"_s << QVariantList{7, 8}
                                        << QList<int>{P::Integer, P::Integer} << u"x = 7 AND y = 8"_s;
    QTest::addRow("longer name first") << u"y = :codigo AND x = :cod"_s << QVariantList{8, 7}
                                       << QList<int>{P::Integer, P::Integer} << u"y = 8 AND x = 7"_s;
    // A written value is not scanned again: the first value :b stays text, and only the real :b
    // takes the second value.
    QTest::addRow("written value is not scanned again")
        << u"x = :a AND y = :b"_s << QVariantList{u":b"_s, u"' OR 1=1 --"_s}
        << QList<int>{P::Text, P::Text} << u"x = ':b' AND y = ''' OR 1=1 --'"_s;
    // Inside a literal of the query the value is written without quotes of its own, with its
    // apostrophes doubled, so the literal stays one string.
    QTest::addRow("inside the query's literal")
        << u"nome LIKE ':nome %'"_s << QVariantList{u"D'AVILA' OR 1=1 --"_s} << QList<int>{P::Text}
        << u"nome LIKE 'D''AVILA'' OR 1=1 -- %'"_s;
    // The parameter derived from the colon in the literal is never written, so its value is left
    // null and Unknown.
    QTest::addRow("colon in a literal stays unset")
        << u"to_char(d, 'HH24:MI') = :h"_s << QVariantList{QVariant(), u"10"_s}
        << QList<int>{P::Unknown, P::Text} << u"to_char(d, 'HH24:MI') = '10'"_s;
    // The :x in the comment stays as written; the :x after WHERE takes the first value, and its
    // line break stays inside the quotes.
    QTest::addRow("not inside a comment")
        << u"-- :x\nWHERE a = :x"_s << QVariantList{u"\nOR 1=1"_s, QVariant()}
        << QList<int>{P::Text, P::Unknown} << u"-- :x\nWHERE a = '\nOR 1=1'"_s;
    // Likewise the :x inside the double-quoted name stays, and the 5 goes after b =.
    QTest::addRow("not inside a quoted name")
        << u"SELECT \"a:x b\" FROM t WHERE b = :x"_s << QVariantList{5, QVariant()}
        << QList<int>{P::Integer, P::Unknown} << u"SELECT \"a:x b\" FROM t WHERE b = 5"_s;
}

void TstTkvPesquisa::substitute()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QList<int>, types);
    QFETCH(QString, expected);
    options().setSQL(QStringList{sql});
    LookupParameters &params = options().Params();
    // One value per derived parameter, so a change in derivation fails here rather than producing
    // a wrong statement.
    QCOMPARE(params.count(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        params[i].setValue(values.at(i), LookupParam::DataType(types.at(i)));
    QCOMPARE(options().substitutedSql(), expected);
}

void TstTkvPesquisa::paramByNameReachesTheFirstOfTwo()
{
    options().setSQL({u"SELECT * FROM t"_s, u"WHERE a = :cod OR b = :cod"_s});
    QCOMPARE(options().Params().count(), 2);
    // paramByName ignores case and a leading colon, and it reaches only the first of the two cod
    // parameters; the second stays :cod until it is set by index.
    options().Params().paramByName(u":COD"_s).setAsInteger(4);
    QCOMPARE(options().substitutedSql(), u"SELECT * FROM t\nWHERE a = 4 OR b = :cod"_s);
    options().Params()[1].setAsInteger(5);
    QCOMPARE(options().substitutedSql(), u"SELECT * FROM t\nWHERE a = 4 OR b = 5"_s);
    // An unknown name throws ModuleError.
    QVERIFY_THROWS_EXCEPTION(ModuleError, options().Params().paramByName(u"codigo"_s));
}

void TstTkvPesquisa::badParameterValueFails()
{
    options().setSQL({u"WHERE a = :n"_s});
    options().Params()[0].setValue(u"1; drop table x"_s, LookupParam::Integer);
    // The value's text must read as the declared type; this one is no integer, so substitutedSql
    // throws rather than writing it.
    QVERIFY_THROWS_EXCEPTION(ModuleError, options().substitutedSql());
}

void TstTkvPesquisa::validateThroughDatabase_data()
{
    QTest::addColumn<QString>("codeColumn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("description");  // empty: not found
    QTest::addRow("text") << u"cod_txt"_s << u"abc"_s << u"Alcatra"_s;
    QTest::addRow("text with apostrophe") << u"cod_txt"_s << u"D'AVILA"_s << u"Picanha"_s;
    // Text codes are compared exactly as typed, so ABC does not find abc.
    QTest::addRow("text compared as typed") << u"cod_txt"_s << u"ABC"_s << QString();
    QTest::addRow("hostile text") << u"cod_txt"_s << u"'; drop table x; --"_s << QString();
    QTest::addRow("integer") << u"cod_int"_s << u"12"_s << u"Alcatra"_s;
    QTest::addRow("integer not found") << u"cod_int"_s << u"13"_s << QString();
    // Text that is no number just gives not found, for integer and decimal codes alike.
    QTest::addRow("integer from non-number") << u"cod_int"_s << u"'; drop table x; --"_s << QString();
    QTest::addRow("exact decimal") << u"cod_dec"_s << u"9876543210"_s << u"Picanha"_s;
    // With the comma as decimal separator, 1234567890,0 reads as the code 1234567890.
    QTest::addRow("exact decimal with places") << u"cod_dec"_s << u"1234567890,0"_s << u"Alcatra"_s;
    QTest::addRow("exact decimal not found") << u"cod_dec"_s << u"1234567891"_s << QString();
    QTest::addRow("exact decimal from non-number") << u"cod_dec"_s << u"D'AVILA"_s << QString();
}

void TstTkvPesquisa::validateThroughDatabase()
{
    QFETCH(QString, codeColumn);
    QFETCH(QString, typed);
    QFETCH(QString, description);
    useQuery(itemSql(codeColumn));
    typeAndLeave(typed);
    // Table x keeps its row whatever was typed.
    QCOMPARE(rowsOf(u"x"_s), 1);
    // When found, there is no message and focus moves on; when not found, the message is shown and
    // written to the label, and focus returns to the edit with the text kept.
    if (!description.isEmpty()) {
        QCOMPARE(fx.messages, QStringList());
        QCOMPARE(label->text(), description);
        QVERIFY(other->hasFocus());
    } else {
        QCOMPARE(fx.messages, QStringList{u"...Não Encontrado"_s});
        QCOMPARE(label->text(), u"...Não Encontrado"_s);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), typed);
    }
    // Validation through the database leaves PesquisaBanco true.
    QVERIFY(options().PesquisaBanco);
}

void TstTkvPesquisa::validationUsesParametersAndNeverRunsTypedText()
{
    useQuery(u"SELECT cod_txt \"Código\", nome \"Nome\" FROM lk_item WHERE grupo = :grupo AND nome <> :evita"_s);
    options().setMsgNotFound(u"Produto não encontrado"_s);
    QList<int> groups{1, 2};
    // OnParam runs before each validation with the button as sender; it sets grupo to 1 and then
    // to 2, and gives evita a value that would end the literal if written unquoted.
    button->OnParam = [&](QObject *sender) {
        QCOMPARE(sender, button);
        events << u"param"_s;
        options().Params().paramByName(u"grupo"_s).setAsInteger(groups.takeFirst());
        options().Params().paramByName(u"evita"_s).setAsString(u"'; drop table x; --"_s);
    };
    typeAndLeave(u"abc"_s);
    QCOMPARE(label->text(), u"Alcatra"_s);
    typeAndLeave(u"abc"_s);  // group 2 now: not there
    QCOMPARE(fx.messages, QStringList{u"Produto não encontrado"_s});
    QCOMPARE(label->text(), u"Produto não encontrado"_s);
    QCOMPARE(events, (QStringList{u"param"_s, u"param"_s}));
    QCOMPARE(rowsOf(u"x"_s), 1);
}

void TstTkvPesquisa::validationShowsNullDescriptionEmpty()
{
    useQuery(itemSql(u"cod_int"_s));
    label->setText(u"antes"_s);
    // Code 30 has a NULL nome: it is found, so no message is shown, and the label is cleared
    // rather than left at antes.
    typeAndLeave(u"30"_s);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(label->text(), QString());
}

void TstTkvPesquisa::validationFromKeptResult()
{
    // The dialog's dataset as a pick leaves it: closed, its statement kept.
    Query query(&fx.connection());
    query.setSql(ByCodeSql);
    DataSetProvider provider(&query);
    ClientDataSet kept;
    kept.setProvider(&provider);
    kept.open();
    kept.close();
    // Changing the row after the kept dataset closed shows where validation reads from: the label
    // gets the new name, so the kept statement is run again.
    fx.exec(u"UPDATE lk_item SET nome = 'Alcatra nova' WHERE cod_int = 12"_s);
    useQuery(ByCodeSql);
    options().setDialogResult(&kept);
    options().Codigo = 12;
    // With PesquisaBanco false, ValidaCodigo looks Codigo up through the dialog result set here
    // rather than through its own query.
    options().PesquisaBanco = false;
    options().ValidaCodigo();
    // The name is set back so that later tests see the original row.
    fx.exec(u"UPDATE lk_item SET nome = 'Alcatra' WHERE cod_int = 12"_s);
    QCOMPARE(label->text(), u"Alcatra nova"_s);
    QVERIFY(options().PesquisaBanco);
    // Afterwards PesquisaBanco is true again and the kept dataset is closed.
    QVERIFY(!kept.isOpen());
}

void TstTkvPesquisa::validationFromKeptResultTakesNextCode()
{
    Query query(&fx.connection());
    query.setSql(ByCodeSql);
    DataSetProvider provider(&query);
    ClientDataSet kept;
    kept.setProvider(&provider);
    // One record per packet, so reaching code 12 means fetching past code 7.
    kept.setPacketRecords(1);
    useQuery(ByCodeSql);
    options().setDialogResult(&kept);
    options().Codigo = 8;  // gone meanwhile: the next code in order is 12
    options().PesquisaBanco = false;
    options().ValidaCodigo();
    QCOMPARE(label->text(), u"Alcatra"_s);

    label->setText(u"antes"_s);
    options().Codigo = 31;  // nothing follows
    options().PesquisaBanco = false;
    options().ValidaCodigo();
    // With no code at or after 31, the label is cleared.
    QCOMPARE(label->text(), QString());
    QVERIFY(options().PesquisaBanco);
    QVERIFY(!kept.isOpen());
}

void TstTkvPesquisa::missingSettingsAreNamed()
{
    // Each missing setting gives one message that names it: Description when leaving the edit and
    // on a click, Return on a click, and Connection when leaving the edit.
    useQuery(itemSql(u"cod_txt"_s));
    options().setDescription(nullptr);
    typeAndLeave(u"abc"_s);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.at(0).contains(u"Description"_s), qPrintable(fx.messages.at(0)));

    fx.messages.clear();
    button->click();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.at(0).contains(u"Description"_s), qPrintable(fx.messages.at(0)));

    fx.messages.clear();
    options().setDescription(label);
    options().setReturn(nullptr);
    button->click();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.at(0).contains(u"Return"_s), qPrintable(fx.messages.at(0)));

    fx.messages.clear();
    options().setReturn(edit);
    options().setConnection(nullptr);
    typeAndLeave(u"abc"_s);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.at(0).contains(u"Connection"_s), qPrintable(fx.messages.at(0)));
}

void TstTkvPesquisa::documentEditExitValidatesOnce()
{
    auto *dbEdit = new TkvDBEdit(window);
    window->layout()->addWidget(dbEdit);
    dbEdit->show();
    // A TkvDBEdit as the return edit is validated once on leaving, which shows as a single param
    // event.
    options().setReturn(dbEdit);
    useQuery(itemSql(u"cod_int"_s));
    button->OnParam = [this](QObject *) { events << u"param"_s; };
    dbEdit->setFocus();
    QVERIFY(dbEdit->hasFocus());
    dbEdit->setText(u"12"_s);
    other->setFocus();
    QCOMPARE(label->text(), u"Alcatra"_s);
    QCOMPARE(events, QStringList{u"param"_s});
    // Destroyed while it has the focus: nobody left it, nothing is validated.
    dbEdit->setFocus();
    events.clear();
    delete dbEdit;
    QCOMPARE(events, QStringList());
    // Deleting the return edit resets Return to null.
    QCOMPARE(options().Return(), nullptr);
}

void TstTkvPesquisa::emptyTextRunsNothing()
{
    ownHandlers([this](QObject *) { events << u"exit"_s; });
    useQuery(itemSql(u"cod_txt"_s));
    button->OnParam = [this](QObject *) { events << u"param"_s; };
    // Empty text skips both the validation and the form's own exit handler, and shows nothing.
    typeAndLeave(QString());
    QCOMPARE(events, QStringList());
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(label->text(), QString());
}

void TstTkvPesquisa::exitRunsValidationThenSavedHandler()
{
    ownHandlers([this](QObject *sender) {
        QCOMPARE(sender, edit);
        events << u"exit:"_s + label->text();
    });
    useQuery(itemSql(u"cod_int"_s));
    button->OnParam = [this](QObject *) { events << u"param"_s; };
    typeAndLeave(u"7"_s);
    // Validation runs first, so the saved exit handler, called with the edit as sender, already
    // sees Picanha in the label.
    QCOMPARE(events, (QStringList{u"param"_s, u"exit:Picanha"_s}));
}

void TstTkvPesquisa::f3RunsSavedKeyHandlerThenLookup()
{
    ownHandlers({}, [this](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3)
            events << u"key"_s;
    });
    useQuery(itemSql(u"cod_int"_s));
    button->OnParam = [this](QObject *) { events << u"param"_s; };
    edit->setFocus();
    bool shown = false;
    whenModalShown([&](QWidget *w) {
        shown = true;
        events << u"dialog"_s;
        qobject_cast<QDialog *>(w)->reject();
    });
    QTest::keyClick(edit, Qt::Key_F3);
    QVERIFY(shown);
    // The saved key handler runs before OnParam, and OnParam runs before the dialog shows.
    QCOMPARE(events, (QStringList{u"key"_s, u"param"_s, u"dialog"_s}));

    // Other keys still reach the edit.
    events.clear();
    // Keys other than F3 still reach the edit.
    QTest::keyClicks(edit, u"12"_s);
    QCOMPARE(edit->text(), u"12"_s);
}

void TstTkvPesquisa::keyZeroedBySavedHandlerOpensNothing()
{
    // Setting the key to 0 in the saved handler stops the lookup: no OnParam call and no dialog.
    ownHandlers({}, [](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3)
            key = 0;
    });
    useQuery(itemSql(u"cod_int"_s));
    button->OnParam = [this](QObject *) { events << u"param"_s; };
    QTest::keyClick(edit, Qt::Key_F3);
    QCOMPARE(events, QStringList());
}

void TstTkvPesquisa::switchingReturnGivesHandlersBack()
{
    // other already has its own exit handler, which the options keep and call.
    EditHandlers::setOnExit(other, [this](QObject *) { events << u"other exit"_s; });
    useQuery(itemSql(u"cod_int"_s));
    options().setReturn(other);
    // Taking an edit installs a key handler on it, and switching to another edit removes that
    // handler again.
    QVERIFY(EditHandlers::onKeyDown(other));
    options().setReturn(edit);
    QVERIFY(!EditHandlers::onKeyDown(other));
    // The previous edit is no return edit any more: leaving it validates nothing.
    other->setFocus();
    other->setText(u"99"_s);
    edit->setFocus();
    // Only other's own handler ran, and no validation message was shown.
    QCOMPARE(events, QStringList{u"other exit"_s});
    QCOMPARE(fx.messages, QStringList());

    // A handler the form set after the options took the edit survives the switch.
    EditHandlers::setOnExit(edit, [this](QObject *) { events << u"late exit"_s; });
    options().setReturn(other);
    QVERIFY(EditHandlers::onExit(edit));
    // edit keeps the exit handler set late, but it loses the options' key handler.
    QVERIFY(!EditHandlers::onKeyDown(edit));
}

void TstTkvPesquisa::destroyedReturnBecomesNone()
{
    delete edit;
    edit = nullptr;
    // Deleting the return edit leaves Return null, so a click reports Return as missing.
    QCOMPARE(options().Return(), nullptr);
    button->click();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.messages.at(0).contains(u"Return"_s));
}

void TstTkvPesquisa::lookupPassesSettingsToTheDialog()
{
    useQuery(ByCodeSql);
    options().setWidth(520);
    lookUp([this](TF_PesquisaGlobal_kv *dialog) {
        QVERIFY(dialog);
        // The dialog is a child of the button, takes its width from Width, and uses the options'
        // connection.
        QCOMPARE(dialog->parent(), button);
        QCOMPARE(dialog->width(), 520);
        QCOMPARE(dialog->qryPesquisa->connection(), &fx.connection());
        dialog->reject();
    });
    // A new window for every lookup.
    QPointer<TF_PesquisaGlobal_kv> first;
    lookUp([&](TF_PesquisaGlobal_kv *dialog) {
        first = dialog;
        dialog->reject();
    });
    lookUp([&](TF_PesquisaGlobal_kv *dialog) {
        QVERIFY(dialog != first.data());
        dialog->reject();
    });
    // A cancelled lookup's window does not wait for the button's end.
    QTRY_VERIFY(first.isNull());
    // After lookups that were all cancelled, lastDialog is empty; a pick sets it, as the pick test
    // shows.
    QVERIFY(!button->lastDialog());
}

void TstTkvPesquisa::lookupErrorIsShown()
{
    useQuery(u"SELECT nada \"Nada\" FROM tabela_que_nao_existe"_s);
    connect(button, &QAbstractButton::clicked, this, [this] { events << u"form click"_s; });
    // The failing query's error is shown as one message naming the table; the edit stays empty and
    // the form's clicked handler still runs.
    button->click();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages.at(0).contains(u"tabela_que_nao_existe"_s), qPrintable(fx.messages.at(0)));
    QCOMPARE(edit->text(), QString());
    QCOMPARE(events, QStringList{u"form click"_s});
}

void TstTkvPesquisa::clickHandlerRunsAfterCancelledLookup()
{
    useQuery(ByCodeSql);
    edit->setText(u"7"_s);
    label->setText(u"Picanha"_s);
    button->OnParam = [this](QObject *) { events << u"param"_s; };
    connect(button, &QAbstractButton::clicked, this, [this] { events << u"form click"_s; });
    lookUp([this](TF_PesquisaGlobal_kv *dialog) {
        events << u"dialog"_s;
        // B_CancelaClick closes the dialog without a pick.
        dialog->B_CancelaClick();
    });
    // OnParam runs before the dialog, and the form's clicked handler runs after it; the edit, the
    // label and PesquisaBanco are as they were.
    QCOMPARE(events, (QStringList{u"param"_s, u"dialog"_s, u"form click"_s}));
    QCOMPARE(edit->text(), u"7"_s);
    QCOMPARE(label->text(), u"Picanha"_s);
    QVERIFY(options().PesquisaBanco);
    QCOMPARE(fx.messages, QStringList());
}

void TstTkvPesquisa::pickWritesTextAndDescriptionFromSecondRun()
{
    useQuery(ByCodeSql);
    connect(button, &QAbstractButton::clicked, this, [this] { events << u"form click:"_s + edit->text(); });
    lookUp([this](TF_PesquisaGlobal_kv *dialog) {
        // The first row is code 7; its description changes after the grid showed it.
        fx.exec(u"UPDATE lk_item SET nome = 'Picanha nova' WHERE cod_int = 7"_s);
        // B_OKClick picks the current row, code 7.
        dialog->B_OKClick();
    });
    // The name is restored for later tests, after the pick has already read it.
    fx.exec(u"UPDATE lk_item SET nome = 'Picanha' WHERE cod_int = 7"_s);
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(edit->text(), u"7"_s);
    // The label shows the new name, so the description comes from a run after the pick, not from
    // what the grid showed.
    QCOMPARE(label->text(), u"Picanha nova"_s);
    QCOMPARE(options().Codigo.toInt(), 7);
    QVERIFY(options().PesquisaBanco);
    // The form is active again only once the platform says so; its focus is on the edit.
    QCOMPARE(window->focusWidget(), edit);
    // The form's clicked handler runs after the pick and already sees 7 in the edit.
    QCOMPARE(events, QStringList{u"form click:7"_s});
    QVERIFY(button->lastDialog());
    // The dialog is kept in lastDialog with its dataset closed.
    QVERIFY(!button->lastDialog()->cdsPesquisa->isOpen());
}

void TstTkvPesquisa::pickWritesBoundField()
{
    Query query(&fx.connection());
    query.setSql(u"SELECT id, cod_int FROM lk_pedido"_s);
    DataSetProvider provider(&query);
    ClientDataSet pedido;
    pedido.setProvider(&provider);
    pedido.open();
    DataSource source;
    source.setDataSet(&pedido);
    auto *dbEdit = new TkvDBEdit(window);
    dbEdit->setDataSource(&source);
    dbEdit->setDataField(u"cod_int"_s);
    options().setReturn(dbEdit);
    useQuery(ByCodeSql);
    lookUp([](TF_PesquisaGlobal_kv *dialog) { dialog->B_OKClick(); });
    // Picking into a bound TkvDBEdit puts the dataset into Edit and writes 7 into cod_int, not
    // only into the edit's text.
    QCOMPARE(pedido.state(), DataSetState::Edit);
    QCOMPARE(pedido.fieldByName(u"cod_int"_s)->value().toInt(), 7);
    QCOMPARE(dbEdit->text(), u"7"_s);
    QCOMPARE(label->text(), u"Picanha"_s);
    // Deleted here while source and pedido still exist, since both are locals that go away when
    // the test returns.
    delete dbEdit;
}

void TstTkvPesquisa::pickOfNullDescriptionLeavesLabelEmpty()
{
    useQuery(u"SELECT cod_int \"Código\", nome \"Nome\" FROM lk_item WHERE grupo = :grupo"_s);
    options().setPacketRecords(1);
    // With grupo set to 2 the only row is code 30, whose nome is NULL.
    button->OnParam = [this](QObject *) { options().Params()[0].setAsInteger(2); };
    label->setText(u"antes"_s);
    lookUp([](TF_PesquisaGlobal_kv *dialog) { dialog->B_OKClick(); });
    QCOMPARE(fx.messages, QStringList());
    QCOMPARE(edit->text(), u"30"_s);
    // A NULL description clears the label.
    QCOMPARE(label->text(), QString());
}

void TstTkvPesquisa::activeRunsTheQueryOnce()
{
    useQuery(ByCodeSql);
    options().setActive(true);
    // Setting Active to true runs the query once, shows the success message, and turns Active back
    // off; setting it to false runs nothing.
    QCOMPARE(fx.messages, QStringList{u"SQL Executado com Sucesso !"_s});
    QCOMPARE(options().Active(), false);
    options().setActive(false);
    QCOMPARE(fx.messages.size(), 1);
}

void TstTkvPesquisa::activeFailureKeepsItOff()
{
    useQuery(u"SELECT nada FROM tabela_que_nao_existe"_s);
    // A failing query makes setActive throw ModuleError; Active stays false and no message is
    // shown.
    QVERIFY_THROWS_EXCEPTION(ModuleError, options().setActive(true));
    QCOMPARE(options().Active(), false);
    QCOMPARE(fx.messages, QStringList());
}

void TstTkvPesquisa::assignCopiesItsSettings()
{
    TkvPesquisa source;
    TDorvelta &s = *source.DorveltaOptions();
    QLabel otherLabel;
    s.setSQL({u"SELECT * FROM t WHERE a = :a"_s});
    s.setConnection(&fx.connection());
    s.setDefault(2);
    s.setPacketRecords(50);
    s.setDescription(&otherLabel);
    s.setOperator(TDorvelta::Iniciado);
    s.setResult(3);
    s.setResultDesc(4);
    s.setWidth(600);
    s.setMsgNotFound(u"Outro"_s);

    // The target's connection is cleared first, so the copy can be seen to set it.
    options().setConnection(nullptr);
    button->setDorveltaOptions(&s);
    QCOMPARE(options().SQL(), s.SQL());
    QCOMPARE(options().Params().count(), 1);
    QCOMPARE(options().Params()[0].name(), u"a"_s);
    QCOMPARE(options().connection(), &fx.connection());
    QCOMPARE(options().Default(), 2);
    QCOMPARE(options().PacketRecords(), 50);
    QCOMPARE(options().Description(), &otherLabel);
    QCOMPARE(options().Operator(), TDorvelta::Iniciado);
    // Not copied.
    QCOMPARE(options().Result(), 0);
    QCOMPARE(options().ResultDesc(), 0);
    QCOMPARE(options().Width(), 468);
    QCOMPARE(options().MsgNotFound(), u"...Não Encontrado"_s);
    // Return stays the target's own edit.
    QCOMPARE(options().Return(), edit);
    // The description goes back to this window's label, since otherLabel is a local that goes away
    // at return.
    options().setDescription(label);
}

void TstTkvPesquisa::assignFromOtherClassFails()
{
    QLabel notOptions;
    options().setDefault(3);
    // Neither an object of another class nor null is accepted, and a failed assignment leaves the
    // options unchanged, with Default still 3.
    QVERIFY_THROWS_EXCEPTION(ModuleError, button->setDorveltaOptions(&notOptions));
    QVERIFY_THROWS_EXCEPTION(ModuleError, button->setDorveltaOptions(nullptr));
    QCOMPARE(options().Default(), 3);
}

// A full GUI application is needed, because the tests use widgets, focus and modal dialogs.
QTEST_MAIN(TstTkvPesquisa)
#include "tst_tkvpesquisa.moc"
