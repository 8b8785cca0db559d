// The search windows and the lookup through the C interface, as a host opens them:
// libpreembarque.so loaded by ModuleLoader, no application object of our own, windows driven
// from a timer by their object names. The functions share one lifecycle and run in order.
#include "moduleloader.h"

#include "../plantdb/plantfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Three data columns over the four seeded products: 1 is codigo_produto, 2 is descricao and 3 is
// especie_volume. For example, result 3 on the 'Acém' row reads a NULL especie_volume.
const QString Products = u"SELECT codigo_produto, descricao, especie_volume FROM kerva_ven.produto"_s;
// Kept as a plain char string because it goes to Ex_PesquisaKv unconverted. The quoted aliases
// name the two columns the lookup uses: code is column 1 and description is column 2.
const char *const ProductLookup = "SELECT codigo_produto \"Código\", descricao \"Descrição\" FROM kerva_ven.produto";
// Three seeded rows. Sorted by descricao, the first is China; sorted by id_destino_abate, the
// first is row 1, whose column 3 (sigla) is MI.
const QString Destinations = u"SELECT id_destino_abate, descricao, sigla FROM kerva_pec.destino_abate"_s;

// Drives modal windows from a timer: each step waits for the active modal window whose
// object name or class is `name`, then acts on it. Once `deadlineMs` have passed every
// modal window left is rejected, so a failing test never hangs.
class ModalDriver : public QObject
{
public:
    // Both timers are members connected with this as context, so they stop when the per-test
    // driver is destroyed at the end of the test function. The poll starts at once, before the
    // module call that opens any window.
    explicit ModalDriver(int deadlineMs = 10000)
    {
        // At 20 ms, a step runs within about one interval of its window becoming the active modal
        // widget.
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
        // The deadline fires once and sets both flags. From then on every poll closes whatever
        // modal window is up, and done() reports false even if the step queue later empties.
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            m_sweep = true;
            m_timedOut = true;
        });
        m_deadline.start(deadlineMs);
    }

    // Steps form a first-in, first-out queue and must be queued before the module call, because
    // that call blocks until its windows close. The same name can be queued more than once: each
    // occurrence is consumed by one matching poll, as LookupWindow is before and after a message
    // box.
    void expect(const QString &name, std::function<void(QWidget *)> action)
    {
        m_steps.append({name, std::move(action)});
    }

    // Every step ran before the deadline.
    bool done() const { return m_steps.isEmpty() && !m_timedOut; }
    // Windows that showed up while no step expected them; they were rejected at once.
    const QStringList &strays() const { return m_strays; }

private:
    // One expected window: the name is compared with both the object name and the class name, so a
    // box without an object name can be matched as QMessageBox.
    struct Step
    {
        QString name;
        std::function<void(QWidget *)> action;
    };

    // Only the topmost modal widget is examined, so a message box opened over the lookup window is
    // seen instead of the window beneath it.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A modal widget can still be reported while it is hidden and closing; acting on it then
        // would consume a step on a window that is going away.
        if (!modal || !modal->isVisible())
            return;
        const QString name = modal->objectName();
        const QString className = QString::fromLatin1(modal->metaObject()->className());
        // While steps are pending, a non-matching window is left alone and is not counted as a
        // stray. It stays up until its own step comes or the deadline sweeps it.
        if (!m_sweep && !m_steps.isEmpty()) {
            // Only the head of the queue is compared, so windows must appear in the queued order;
            // a later step never matches early.
            if (m_steps.first().name != name && m_steps.first().name != className)
                return;
            // Taken off first: the action may run a nested modal loop that polls again.
            const Step step = m_steps.takeFirst();
            step.action(modal);
            return;
        }
        // Strays are recorded only when no step is pending and the deadline has not passed.
        // Windows closed by the sweep are not listed; the timeout shows through done() instead.
        if (!m_sweep)
            m_strays << (name.isEmpty() ? className : name);
        // For a dialog, reject ends its exec loop with a Rejected result, which the module sees as
        // a cancel. Other modal widgets are just closed.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QList<Step> m_steps;
    QStringList m_strays;
    QTimer m_poll;
    QTimer m_deadline;
    // Set only by the deadline and never cleared; a new driver per test starts with it false.
    bool m_sweep = false;
    bool m_timedOut = false;
};

// Searches the window's children recursively by object name. When nothing is found it logs the
// class and name, so a renamed widget shows in the test output, and returns null, which callers
// test before use.
template<typename T>
T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// A missing button only logs a warning. The step still counts as run, so the failure surfaces
// later as a wrong status, a wrong value or a timeout.
void click(QWidget *window, const QString &button)
{
    if (auto *b = child<QAbstractButton>(window, button))
        b->click();
}

// Types `text` as the search text and runs the search (one row found accepts it).
void search(QWidget *window, const QString &text)
{
    // Word_Search holds the text, and B_Localiza runs the search over the dialog's current column
    // and operator.
    if (auto *edit = child<QLineEdit>(window, u"Word_Search"_s))
        edit->setText(text);
    click(window, u"B_Localiza"_s);
}

// Converts exactly count entries from the local 8-bit encoding. The terminating null entry at
// values[count] is checked by the caller, not here.
QStringList texts(const char *const *values, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLocal8Bit(values[i]);
    return out;
}

} // namespace

// Slots run in declaration order and share one loaded module. windowsNeedDbSyncFirst must come
// first, because its final DBSyncXE call opens the connection every later test uses.
// windowsNeedDbSyncAgainAfterLibExit must come last, because it ends the module's session.
class TestSearchEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowsNeedDbSyncFirst();
    void badArgumentsFailWithoutWindow_data();
    void badArgumentsFailWithoutWindow();
    void searchCancelledIsNoFailure();
    void searchReturnsAcceptedColumnAsText_data();
    void searchReturnsAcceptedColumnAsText();
    void searchRejectedStatementFails();
    void multiCancelledGivesNoList();
    void multiReturnsTickedRowsInResultOrder_data();
    void multiReturnsTickedRowsInResultOrder();
    void multiFailuresReachTheHost_data();
    void multiFailuresReachTheHost();
    void lookupValidatesTypedCode_data();
    void lookupValidatesTypedCode();
    void lookupPicksRowThroughButton();
    void lookupRejectedStatementFails();
    void windowsNeedDbSyncAgainAfterLibExit();

private:
    // Reads LastError afresh on every call, so it reports the most recent module call and must be
    // checked before the next one.
    QString message() const { return QString::fromLocal8Bit(m_module.LastError()); }

    // Owns the SQLite database file; its path, user, password and role password feed DBSyncXE and
    // the environment.
    PlantFixture m_plant;
    ModuleLoader m_module;
};

// Runs before any module call: it seeds the database, closes it, and only then loads the library.
void TestSearchEndToEnd::initTestCase()
{
    // main creates no application object, so none may exist before the module makes its own.
    QVERIFY(!QCoreApplication::instance());
    m_plant.create();
    sqlite3 *db = m_plant.open();
    // Product 102 is the only row with a NULL especie_volume; the null-column and flag tests
    // depend on that. The doubled quote stores a single apostrophe in 'Costela D''Avila'.
    PLANT_EXEC(db, "INSERT INTO produto VALUES (1, 101, 'Picanha Bovina', 'CAIXA');"
                   "INSERT INTO produto VALUES (2, 102, 'Acém', NULL);"
                   "INSERT INTO produto VALUES (3, 103, 'Costela D''Avila', 'CAIXA');"
                   "INSERT INTO produto VALUES (4, 104, 'Fraldinha', 'CAIXA');"
                   "INSERT INTO destino_abate VALUES (1, 'Mercado Interno', 'MI', 'I');"
                   "INSERT INTO destino_abate VALUES (2, 'União Europeia', 'UE', 'E');"
                   "INSERT INTO destino_abate VALUES (3, 'China', 'CN', 'E');");
    // Closed here so that the module opens the file through its own connection.
    sqlite3_close(db);
    // Exported before the library loads, so it is in the environment of the process the module
    // runs in.
    qputenv("PREEMBARQUE_ROLE_PASSWORD", m_plant.rolePassword.toUtf8());

    // The module path comes from a build-time macro; on failure the loader's error string explains
    // why.
    QVERIFY2(m_module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH)), qPrintable(m_module.errorString()));
}

void TestSearchEndToEnd::cleanupTestCase()
{
    m_module.unload();
}

// Output pointers are preset to "stale" so that a null afterwards proves a failing call clears
// them.
void TestSearchEndToEnd::windowsNeedDbSyncFirst()
{
    const char *value = "stale";
    // Status 1 is failure: no connection parameters have been given yet, and no window opens.
    QCOMPARE(m_module.Ex_PesquisaGlobal7(Products.toLocal8Bit().constData(), 1, 1, 3, 1, nullptr, &value), 1);
    QVERIFY2(message().contains(u"DBSyncXE"_s), qPrintable(message()));
    QVERIFY(!value);
    const char *code = "stale";
    // A null description pointer is accepted; only the code pointer is checked here.
    QCOMPARE(m_module.Ex_PesquisaKv("SELECT 1 \"A\", 2 \"B\"", 1, 2, -1, &code, nullptr), 1);
    QVERIFY(!code);

    // Newline-separated NAME=value lines. The server name carries a sqlite: prefix before the
    // database file path.
    const QByteArray block = "SERVER NAME=sqlite:" + m_plant.path.toLocal8Bit() + "\nUSER NAME="
                             + m_plant.user.toLocal8Bit() + "\nPASSWORD=" + m_plant.password.toLocal8Bit() + "\n";
    // Status 0 is success. The connection made here is what every later test uses.
    QCOMPARE(m_module.DBSyncXE(nullptr, nullptr, block.constData()), 0);
}

void TestSearchEndToEnd::badArgumentsFailWithoutWindow_data()
{
    // window: 0 search, 1 multi-select, 2 lookup; numbers are result, default/description
    // field, operator or packet size.
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("third");
    QTest::addColumn<QString>("message");
    // Two spaces count as an empty query, just as no text at all would.
    QTest::addRow("search: empty query") << 0 << u"  "_s << 1 << 1 << 3 << u"vazia"_s;
    QTest::addRow("search: result 0") << 0 << Products << 0 << 1 << 3 << u"result_field"_s;
    QTest::addRow("search: default field 0") << 0 << Products << 1 << 0 << 3 << u"default_field"_s;
    QTest::addRow("search: operator 10") << 0 << Products << 1 << 1 << 10 << u"default_operator"_s;
    // Products has three columns, so result 5 is out of range, and the message gives both numbers.
    QTest::addRow("search: result beyond the columns")
        << 0 << Products << 5 << 1 << 3 << u"result_field 5 não é uma coluna do resultado, que tem 3 colunas"_s;
    // With a single column, the message uses the singular form and ends with a full stop.
    QTest::addRow("search: result beyond the only column")
        << 0 << u"SELECT descricao FROM kerva_ven.produto"_s << 2 << 1 << 3
        << u"result_field 2 não é uma coluna do resultado, que tem 1 coluna de dados."_s;
    // Operator 0 is rejected, while operator 3 is accepted in the other rows.
    QTest::addRow("multi: operator 0") << 1 << Products << 1 << 1 << 0 << u"default_operator"_s;
    QTest::addRow("multi: result -1") << 1 << Products << -1 << 1 << 3 << u"result_field"_s;
    // For the lookup the third number is the packet size: 0 fails, while -1 is accepted in the
    // later lookup tests.
    QTest::addRow("lookup: packet 0") << 2 << Products << 1 << 2 << 0 << u"packet_records"_s;
    QTest::addRow("lookup: description 0") << 2 << Products << 1 << 0 << -1 << u"description_field"_s;
    QTest::addRow("lookup: description beyond the columns")
        << 2 << Products << 1 << 4 << -1 << u"description_field 4"_s;
}

// The driver has no steps, so any window that opens is rejected and listed as a stray. The empty
// strays list proves that the arguments are checked before a window is built.
void TestSearchEndToEnd::badArgumentsFailWithoutWindow()
{
    QFETCH(int, window);
    QFETCH(QString, sql);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, third);
    ModalDriver driver;
    const QByteArray query = sql.toLocal8Bit();
    int status = 0;
    if (window == 0) {
        const char *value = nullptr;
        status = m_module.Ex_PesquisaGlobal7(query.constData(), first, second, third, 1, nullptr, &value);
        QVERIFY(!value);
    } else if (window == 1) {
        const char *const *values = nullptr;
        // Preset to -1 so that the comparison with 0 proves a failing call resets the count.
        int count = -1;
        status = m_module.Ex_PesquisaGlobal7Report(query.constData(), first, second, third, nullptr, 0, &values, &count);
        QVERIFY(!values);
        QCOMPARE(count, 0);
    } else {
        const char *code = nullptr;
        const char *description = nullptr;
        status = m_module.Ex_PesquisaKv(query.constData(), first, second, third, &code, &description);
        QVERIFY(!code && !description);
    }
    QCOMPARE(status, 1);
    QFETCH(QString, message);
    // this-> picks the member function, which the fetched local QString named message otherwise
    // hides.
    QVERIFY2(this->message().contains(message), qPrintable(this->message()));
    QCOMPARE(driver.strays(), QStringList());
}

// Cancelling returns 0, not 1: the host gets no value, but no error either.
void TestSearchEndToEnd::searchCancelledIsNoFailure()
{
    ModalDriver driver;
    QString caption;
    driver.expect(u"F_PesquisaGlobal7"_s, [&caption](QWidget *w) {
        caption = w->windowTitle();
        click(w, u"B_Cancela"_s);
    });
    const char *value = "stale";
    // Default field 2, operator 3 and a word search; the window is cancelled before any search
    // runs.
    QCOMPARE(m_module.Ex_PesquisaGlobal7(Products.toLocal8Bit().constData(), 1, 2, 3, 1, nullptr, &value), 0);
    QVERIFY(driver.done());
    QVERIFY(!value);
    // Compared exactly, including the trailing space.
    QCOMPARE(caption, u"Pesquisa "_s);
}

// With wordSearch 0, OK accepts the grid's current row, whose position follows the order column.
// For example, ordering destinations by descricao gives China, Mercado Interno, União Europeia,
// and result 2 of the first row is China.
void TestSearchEndToEnd::searchReturnsAcceptedColumnAsText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("wordSearch");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("searchText");  // searched in column 2 with "Contendo"
    QTest::addColumn<QString>("expected");
    // Only 'Picanha Bovina' contains PICANHA, so one row (code 101) is left and the dialog accepts
    // it.
    QTest::addRow("number column of the only match") << Products << 1 << 1 << QString() << u"PICANHA"_s << u"101"_s;
    // AC appears only in 'Acém', matched regardless of case; result 2 returns the name with its
    // accent intact.
    QTest::addRow("accented text") << Products << 2 << 1 << QString() << u"AC"_s << u"Acém"_s;
    QTest::addRow("apostrophe in the search") << Products << 1 << 1 << QString() << u"D'AVILA"_s << u"103"_s;
    // The NULL especie_volume of row 102 comes back as an empty string, which compares equal to a
    // null QString.
    QTest::addRow("null column as empty text") << Products << 3 << 1 << QString() << u"AC"_s << QString();
    QTest::addRow("grid alone, first row of the order")
        << Destinations << 2 << 0 << u"descricao"_s << QString() << u"China"_s;
    // Ordered by id, the first row is 1, and result 3 gives its sigla, MI.
    QTest::addRow("another order") << Destinations << 3 << 0 << u"id_destino_abate"_s << QString() << u"MI"_s;
}

void TestSearchEndToEnd::searchReturnsAcceptedColumnAsText()
{
    QFETCH(QString, sql);
    QFETCH(int, result);
    QFETCH(int, wordSearch);
    QFETCH(QString, order);
    QFETCH(QString, searchText);
    ModalDriver driver;
    // Captured by value: the step runs later, from the poll timer, inside the module's modal loop.
    driver.expect(u"F_PesquisaGlobal7"_s, [wordSearch, searchText](QWidget *w) {
        if (wordSearch)
            search(w, searchText);  // exactly one row: the dialog accepts it itself
        else
            click(w, u"B_OK"_s);
    });
    const char *value = nullptr;
    // The arguments after the query are the result field, default field 2, operator 3, the
    // word-search flag, the order column and the output pointer.
    QCOMPARE(m_module.Ex_PesquisaGlobal7(sql.toLocal8Bit().constData(), result, 2, 3, wordSearch,
                                         order.toLocal8Bit().constData(), &value),
             0);
    QVERIFY2(driver.done(), qPrintable(message()));
    // Even an empty result is a non-null pointer.
    QVERIFY(value);
    QTEST(QString::fromLocal8Bit(value), "expected");
}

// The statement fails in the database before a window opens; the error text carries the missing
// table's name.
void TestSearchEndToEnd::searchRejectedStatementFails()
{
    ModalDriver driver;
    const char *value = "stale";
    QCOMPARE(m_module.Ex_PesquisaGlobal7("SELECT codigo FROM kerva_ven.produto_inexistente", 1, 1, 3, 1, nullptr,
                                         &value),
             1);
    QVERIFY2(message().contains(u"produto_inexistente"_s), qPrintable(message()));
    QVERIFY(!value);
    QCOMPARE(driver.strays(), QStringList());
}

// Cancelling the multi-select window returns 0 but gives a null list and a zero count.
void TestSearchEndToEnd::multiCancelledGivesNoList()
{
    ModalDriver driver;
    driver.expect(u"F_PesquisaGlobal7Report"_s, [](QWidget *w) { click(w, u"B_Cancela"_s); });
    const char *const *values = nullptr;
    int count = -1;
    // The leading 0 SEL column is the tick column of multi-select mode; data columns are counted
    // after it.
    const QByteArray sql = "SELECT 0 SEL, codigo_produto, descricao FROM kerva_ven.produto";
    QCOMPARE(m_module.Ex_PesquisaGlobal7Report(sql.constData(), 1, 1, 3, nullptr, 1, &values, &count), 0);
    QVERIFY(driver.done());
    QVERIFY(!values);
    QCOMPARE(count, 0);
}

// Examples: DESC ordering puts codes in the order 104, 103, 102, 101. With the flag column, the
// CASE yields 0 only for 102, so ticking all under ascending order returns 101, 103, 104. In
// single mode, ordering by sigla gives CN, MI, UE, so the current row's descricao is China.
void TestSearchEndToEnd::multiReturnsTickedRowsInResultOrder_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("activeColumn");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("button");  // pressed before OK; empty for none
    QTest::addColumn<QStringList>("searchColumns");  // offered, without SEL and the flag
    QTest::addColumn<QStringList>("expected");
    const QString selected = u"SELECT 0 SEL, codigo_produto, descricao FROM kerva_ven.produto ORDER BY codigo_produto DESC"_s;
    const QStringList productColumns{u"codigo_produto"_s, u"descricao"_s};
    QTest::addRow("all ticked, in the result's order")
        << selected << 1 << QString() << true << u"b_SelecionarTodos"_s << productColumns
        << QStringList{u"104"_s, u"103"_s, u"102"_s, u"101"_s};
    QTest::addRow("second column") << selected << 2 << QString() << true << u"b_SelecionarTodos"_s << productColumns
                                   << QStringList{u"Fraldinha"_s, u"Costela D'Avila"_s, u"Acém"_s, u"Picanha Bovina"_s};
    // Nothing ticked still succeeds, with an empty list rather than a null one.
    QTest::addRow("none ticked is an empty list")
        << selected << 1 << QString() << true << QString() << productColumns << QStringList();
    QTest::addRow("active rows only, flag named in lower case")
        << u"SELECT 0 SEL, codigo_produto, descricao, CASE WHEN especie_volume IS NULL THEN 0 ELSE 1 END AS flag "
           u"FROM kerva_ven.produto ORDER BY codigo_produto"_s
        << 1 << u"flag"_s << true << u"b_SelecionarTodos"_s << productColumns
        << QStringList{u"101"_s, u"103"_s, u"104"_s};
    QTest::addRow("single mode, current row")
        << u"SELECT sigla, descricao FROM kerva_pec.destino_abate ORDER BY sigla"_s << 2 << QString() << false
        << QString() << QStringList{u"sigla"_s, u"descricao"_s} << QStringList{u"China"_s};
}

// The step first records the offered search columns, then presses the optional button, then OK.
void TestSearchEndToEnd::multiReturnsTickedRowsInResultOrder()
{
    QFETCH(QString, sql);
    QFETCH(int, result);
    QFETCH(QString, activeColumn);
    QFETCH(bool, multi);
    QFETCH(QString, button);
    ModalDriver driver;
    QStringList offered;
    driver.expect(u"F_PesquisaGlobal7Report"_s, [button, &offered](QWidget *w) {
        if (auto *columns = child<QComboBox>(w, u"ComboBox1"_s))
            for (int i = 0; i < columns->count(); ++i)
                offered << columns->itemText(i);
        if (!button.isEmpty())
            click(w, button);
        click(w, u"B_OK"_s);
    });
    const char *const *values = nullptr;
    int count = -1;
    // Default field 1 and operator 3; the fifth argument names the column that marks active rows.
    QCOMPARE(m_module.Ex_PesquisaGlobal7Report(sql.toLocal8Bit().constData(), result, 1, 3,
                                               activeColumn.toLocal8Bit().constData(), multi ? 1 : 0, &values,
                                               &count),
             0);
    QVERIFY2(driver.done(), qPrintable(message()));
    QTEST(offered, "searchColumns");
    // Non-null even when no row is ticked, unlike after a cancel.
    QVERIFY(values);
    // The array ends with a null entry at index count.
    QVERIFY(!values[count]);
    QTEST(texts(values, count), "expected");
}

// The column limit depends on the mode: 11 columns fail in single mode, and 12 including SEL fail
// in multi-select mode. SEL is not a data column, so one data column makes result 2 out of range.
void TestSearchEndToEnd::multiFailuresReachTheHost_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("message");
    QTest::addRow("rejected statement") << u"SELECT 0 SEL, x FROM kerva_ven.tabela_inexistente"_s << 1 << true
                                        << u"tabela_inexistente"_s;
    QTest::addRow("eleven columns in single mode")
        << u"SELECT 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k"_s << 1 << false << u"no máximo 10"_s;
    QTest::addRow("twelve columns in multi-select mode")
        << u"SELECT 0 SEL, 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k"_s << 1 << true
        << u"no máximo 11"_s;
    QTest::addRow("result beyond the data columns") << u"SELECT 0 SEL, codigo_produto FROM kerva_ven.produto"_s
                                                    << 2 << true << u"result_field 2"_s;
}

// The driver has no steps, so an empty strays list shows that the failure came before any window
// opened.
void TestSearchEndToEnd::multiFailuresReachTheHost()
{
    QFETCH(QString, sql);
    QFETCH(int, result);
    QFETCH(bool, multi);
    ModalDriver driver;
    const char *const *values = nullptr;
    int count = -1;
    QCOMPARE(m_module.Ex_PesquisaGlobal7Report(sql.toLocal8Bit().constData(), result, 1, 3, nullptr, multi ? 1 : 0,
                                               &values, &count),
             1);
    QFETCH(QString, message);
    QVERIFY2(this->message().contains(message), qPrintable(this->message()));
    QVERIFY(!values);
    QCOMPARE(driver.strays(), QStringList());
}

// For an unknown code the description becomes the not-found text, and the typed code is still
// returned.
void TestSearchEndToEnd::lookupValidatesTypedCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("messageBox");
    QTest::addRow("known code") << u"102"_s << u"Acém"_s << false;
    QTest::addRow("unknown code") << u"999"_s << u"...Não Encontrado"_s << true;
    QTest::addRow("empty edit runs nothing") << QString() << QString() << false;
}

// The queued sequence is the lookup window, then a message box only for an unknown code, then the
// lookup window again to close it.
void TestSearchEndToEnd::lookupValidatesTypedCode()
{
    QFETCH(QString, typed);
    QFETCH(bool, messageBox);
    ModalDriver driver;
    QString shown;
    QString boxTitle;
    int boxWidth = 0;
    int titleWidth = 0;
    driver.expect(u"LookupWindow"_s, [typed, messageBox](QWidget *w) {
        // Focus events reach a widget only when its window is active; without this, leaving the
        // edit would not trigger the code check.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        auto *edit = child<QLineEdit>(w, u"Codigo"_s);
        edit->setFocus();
        edit->setText(typed);
        // Leaving the edit validates the code; a code not found shows a message box,
        // whose modal loop runs inside the focus change.
        if (!messageBox)
            child<QWidget>(w, u"B_Fechar"_s)->setFocus();
        else
            QTimer::singleShot(0, w, [w] { child<QWidget>(w, u"B_Fechar"_s)->setFocus(); });
    });
    if (messageBox)
        driver.expect(u"QMessageBox"_s, [&](QWidget *w) {
            // Text, title and widths are read before accept closes the box.
            shown = static_cast<QMessageBox *>(w)->text();
            boxTitle = w->windowTitle();
            boxWidth = w->width();
            titleWidth = w->fontMetrics().horizontalAdvance(boxTitle);
            static_cast<QMessageBox *>(w)->accept();
        });
    // Once the box is gone, the lookup window is the active modal widget again and this step
    // closes it.
    driver.expect(u"LookupWindow"_s, [](QWidget *w) { click(w, u"B_Fechar"_s); });

    const char *code = nullptr;
    const char *description = nullptr;
    // Code field 1, description field 2 and packet size -1.
    QCOMPARE(m_module.Ex_PesquisaKv(ProductLookup, 1, 2, -1, &code, &description),
             0);
    QVERIFY2(driver.done(), qPrintable(message()));
    // The code comes back as typed, even when no row has it.
    QCOMPARE(QString::fromLocal8Bit(code), typed);
    QTEST(QString::fromLocal8Bit(description), "description");
    if (messageBox) {
        QCOMPARE(shown, u"...Não Encontrado"_s);
        // Titled by the window it speaks for, and wide enough for that title.
        QCOMPARE(boxTitle, u"Pesquisa por código"_s);
        QVERIFY2(boxWidth > titleWidth, qPrintable(u"%1 <= %2"_s.arg(boxWidth).arg(titleWidth)));
    }
}

// B_Pesquisa opens the search dialog on top of the lookup window. Its accepted row fills the
// lookup, which is then closed.
void TestSearchEndToEnd::lookupPicksRowThroughButton()
{
    ModalDriver driver;
    QString dialogTitle;
    driver.expect(u"LookupWindow"_s, [](QWidget *w) {
        // Clicked from the event loop, not from here: the lookup dialog's modal loop would
        // otherwise run inside this step.
        QTimer::singleShot(0, w, [w] { click(w, u"B_Pesquisa"_s); });
    });
    driver.expect(u"F_PesquisaGlobal_kv"_s, [&dialogTitle](QWidget *w) {
        dialogTitle = w->windowTitle();
        // Memory mode filters the description as typed while the text changes; one row is left.
        click(w, u"RadioIdentico"_s);
        // Index 1 is the second offered column, the description, so 'Fraldi' leaves only Fraldinha
        // (code 104).
        if (auto *columns = child<QComboBox>(w, u"ComboBox1"_s))
            columns->setCurrentIndex(1);
        if (auto *edit = child<QLineEdit>(w, u"Word_Search"_s))
            edit->setText(u"Fraldi"_s);
        click(w, u"B_OK"_s);
    });
    driver.expect(u"LookupWindow"_s, [](QWidget *w) { click(w, u"B_Fechar"_s); });

    const char *code = nullptr;
    const char *description = nullptr;
    QCOMPARE(m_module.Ex_PesquisaKv(ProductLookup, 1, 2, -1, &code, &description),
             0);
    QVERIFY2(driver.done(), qPrintable(message()));
    QCOMPARE(QString::fromLocal8Bit(code), u"104"_s);
    QCOMPARE(QString::fromLocal8Bit(description), u"Fraldinha"_s);
    // The dialog has no caption of its own and carries the one of the window it serves.
    QCOMPARE(dialogTitle, u"Pesquisa por código"_s);
}

// The failing statement names a missing table. The code pointer is cleared, and no window opens.
void TestSearchEndToEnd::lookupRejectedStatementFails()
{
    ModalDriver driver;
    const char *code = "stale";
    QCOMPARE(m_module.Ex_PesquisaKv("SELECT codigo \"Código\" FROM kerva_ven.sem_tabela", 1, 1, -1, &code, nullptr), 1);
    QVERIFY2(message().contains(u"sem_tabela"_s), qPrintable(message()));
    QVERIFY(!code);
    QCOMPARE(driver.strays(), QStringList());
}

// LibExit returns 0 and leaves no application object behind.
void TestSearchEndToEnd::windowsNeedDbSyncAgainAfterLibExit()
{
    QCOMPARE(m_module.LibExit(), 0);
    QVERIFY(!QCoreApplication::instance());
    // A call after LibExit comes from a host that loaded the module again: it starts
    // afresh and wants the connection parameters before any window opens.
    const char *value = "stale";
    // Each of the three entry points fails with 1 until DBSyncXE is called again.
    QCOMPARE(m_module.Ex_PesquisaGlobal7(Products.toLocal8Bit().constData(), 1, 1, 3, 1, nullptr, &value), 1);
    QVERIFY2(message().contains(u"DBSyncXE"_s), qPrintable(message()));
    QVERIFY(!value);
    const char *const *values = nullptr;
    int count = 0;
    QCOMPARE(m_module.Ex_PesquisaGlobal7Report(Products.toLocal8Bit().constData(), 1, 1, 3, nullptr, 0, &values,
                                               &count),
             1);
    // value is reused here as the code output pointer.
    QCOMPARE(m_module.Ex_PesquisaKv(Products.toLocal8Bit().constData(), 1, 2, -1, &value, nullptr), 1);
    // A second LibExit, after calls that failed, also returns 0 and leaves no application object.
    QCOMPARE(m_module.LibExit(), 0);
    QVERIFY(!QCoreApplication::instance());
}

// No QApplication here: the module is the one to create it.
int main(int argc, char **argv)
{
    // The test object is built with no application instance; qExec runs the slots in declaration
    // order.
    TestSearchEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_search_e2e.moc"
