// The report's statements on the embedded engine: key sets, report rows and the seven
// traceability record types, read back as the texts the report prints.
#include "reportfixture.h"

#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/query.h"
#include "reports/reportqueries.h"
#include "reports/shippingselection.h"

#include "data/readsnapshot.h"
#include "plantdb/plantsession.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace fx = reportfixture;

namespace {

const QDate ShippingDay(2024, 3, 5);
const QString Dash = u"-"_s;

QStringList row(std::initializer_list<QString> values) { return QStringList(values); }

// Columns of a traceability record after TIPO_RELATORIO and DESCRICAO_TIPO.
struct Record
{
    int tipo;
    QString revisao;
    QString codigo;
    QString dataProducao;
    QString volumes;
    QString peso;
    QString habilitado;
    QString naoHabilitado;

    // One line for comparisons that show the whole row when they fail.
    QString text() const
    {
        return QStringList{QString::number(tipo), revisao, codigo, dataProducao, volumes, peso,
                           habilitado, naoHabilitado}
            .join(u" | "_s);
    }
};

} // namespace

namespace {

// Another process of the plant: its own handle on the file, committing as it pleases.
struct PlantWriter
{
    sqlite3 *db = nullptr;
    explicit PlantWriter(const QString &path, int busyTimeoutMs = 0)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, busyTimeoutMs);
    }
    ~PlantWriter() { sqlite3_close(db); }
    // SQLite's result code of `sql`.
    int exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

QString scalarOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return u"error: "_s + QString::fromUtf8(sqlite3_errmsg(db));
    const QString value = sqlite3_step(stmt) == SQLITE_ROW
                              ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                              : u"error: "_s + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

class TestReportQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keySets_data();
    void keySets();
    void runKeepsOtherKeySets();
    void keySetsArePrivateToTheSession();
    void failedSecondBlockKeepsPreviousSlaughterKeySet();
    void reportRows_data();
    void reportRows();
    void recordsOfProductOnTwoOrders();
    void recordsOfFullyShippedProduct();
    void recordTypeTexts();
    void companyAndDestinationLists();
    void valueThatDoesNotFitItsColumnFailsTheRun_data();
    void valueThatDoesNotFitItsColumnFailsTheRun();
    void datesCompareAsDatesWhateverTheirStoredForm_data();
    void datesCompareAsDatesWhateverTheirStoredForm();
    void runReadsOneSnapshotWhileThePlantWrites();
    void writerHoldingTheFileForTheWholeRunDoesNotHoldItUp_data();
    void writerHoldingTheFileForTheWholeRunDoesNotHoldItUp();
    void fileThatMayOnlyBeReadGetsOneReadTransaction_data();
    void fileThatMayOnlyBeReadGetsOneReadTransaction();

private:
    // A private copy of the fixture, for tests whose writers change the plant.
    QString copyOfFixture(const QString &name);
    std::unique_ptr<Connection> runFor(double destination, double order);
    static QList<Record> slaughterRecords(Connection &connection);
    // Everything a run to China reads: the report rows, both products' records and the
    // sizes of the key sets.
    static QList<QStringList> wholeRun(Connection &connection);
    static void compareRecords(Query &query, const QList<Record> &expected);

    QTemporaryDir m_dir;
    QString m_path;
};

void TestReportQueries::initTestCase()
{
    QVERIFY(m_dir.isValid());
    try {
        m_path = fx::create(m_dir.path());
    } catch (const ModuleError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

std::unique_ptr<Connection> TestReportQueries::runFor(double destination, double order)
{
    auto connection = fx::connect(m_path);
    ReportQueries queries(connection.get());
    queries.refillKeySets({fx::Company, ShippingDay, destination, order});
    return connection;
}

void TestReportQueries::keySets_data()
{
    QTest::addColumn<double>("destination");
    QTest::addColumn<double>("order");
    QTest::addColumn<QList<qint64>>("tables");
    QTest::addColumn<QList<qint64>>("lots");

    // Orders with a null number or a sales order without destination, an invoice at
    // 08:30 and another company's order never appear, not even with 0 (all).
    QTest::addRow("all orders, all destinations") << 0.0 << 0.0 << QList<qint64>{300, 301, 304}
                                                  << QList<qint64>{700, 701, 704};
    QTest::addRow("all orders to one destination") << fx::China << 0.0 << QList<qint64>{300, 301}
                                                   << QList<qint64>{700, 701};
    QTest::addRow("one order") << 0.0 << 100.0 << QList<qint64>{300} << QList<qint64>{700, 701};
    QTest::addRow("one order and its destination") << fx::China << 101.0
                                                   << QList<qint64>{300, 301}
                                                   << QList<qint64>{700, 701};
    QTest::addRow("other destination") << fx::Russia << 0.0 << QList<qint64>{304}
                                       << QList<qint64>{704};
    QTest::addRow("order and destination disagree") << fx::Russia << 100.0 << QList<qint64>{}
                                                    << QList<qint64>{};
    QTest::addRow("invoiced with a time of day") << 0.0 << 102.0 << QList<qint64>{}
                                                 << QList<qint64>{};
    QTest::addRow("other company's order") << 0.0 << 103.0 << QList<qint64>{} << QList<qint64>{};
    QTest::addRow("order without destination") << 0.0 << 105.0 << QList<qint64>{}
                                               << QList<qint64>{};
}

void TestReportQueries::keySets()
{
    QFETCH(double, destination);
    QFETCH(double, order);
    QFETCH(QList<qint64>, tables);
    QFETCH(QList<qint64>, lots);

    auto connection = runFor(destination, order);
    QCOMPARE(fx::keySet(*connection, 1), tables);
    // Lot 700 is reached by both branches and stored once.
    QCOMPARE(fx::keySet(*connection, 2), lots);
}

void TestReportQueries::runKeepsOtherKeySets()
{
    auto connection = fx::connect(m_path);
    fx::addKey(*connection, 3, 42);
    fx::addKey(*connection, 1, 999);
    fx::addKey(*connection, 2, 999);
    ReportQueries queries(connection.get());
    queries.refillKeySets({fx::Company, ShippingDay, fx::China, 100});
    QCOMPARE(fx::keySet(*connection, 1), (QList<qint64>{300}));
    QCOMPARE(fx::keySet(*connection, 2), (QList<qint64>{700, 701}));
    QCOMPARE(fx::keySet(*connection, 3), (QList<qint64>{42}));

    // A second run replaces the first one's sets.
    queries.refillKeySets({fx::Company, ShippingDay, fx::Russia, 0});
    QCOMPARE(fx::keySet(*connection, 1), (QList<qint64>{304}));
    QCOMPARE(fx::keySet(*connection, 2), (QList<qint64>{704}));
}

void TestReportQueries::keySetsArePrivateToTheSession()
{
    auto first = fx::connect(m_path);
    auto second = fx::connect(m_path);
    ReportQueries firstQueries(first.get());
    ReportQueries secondQueries(second.get());

    firstQueries.refillKeySets({fx::Company, ShippingDay, fx::China, 0});
    QCOMPARE(fx::keySet(*second, 1), QList<qint64>{});
    QCOMPARE(fx::keySet(*second, 2), QList<qint64>{});

    secondQueries.refillKeySets({fx::Company, ShippingDay, fx::Russia, 0});
    QCOMPARE(fx::keySet(*first, 1), (QList<qint64>{300, 301}));
    QCOMPARE(fx::keySet(*first, 2), (QList<qint64>{700, 701}));
    QCOMPARE(fx::keySet(*second, 1), (QList<qint64>{304}));
}

void TestReportQueries::failedSecondBlockKeepsPreviousSlaughterKeySet()
{
    auto connection = fx::connect(m_path);
    ReportQueries queries(connection.get());
    queries.refillKeySets({fx::Company, ShippingDay, fx::China, 0});

    // The slaughter-lot block fails after its delete has run.
    fx::exec(*connection, u"CREATE TEMP TRIGGER falha BEFORE INSERT ON kerva.clausula_in "
                          u"WHEN NEW.chave = 2 BEGIN SELECT RAISE(ABORT, 'falha simulada'); END"_s);
    QString message;
    try {
        queries.refillKeySets({fx::Company, ShippingDay, fx::Russia, 0});
    } catch (const ModuleError &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(u"falha simulada"_s), qPrintable(message));
    QCOMPARE(fx::keySet(*connection, 1), (QList<qint64>{304}));
    QCOMPARE(fx::keySet(*connection, 2), (QList<qint64>{700, 701}));

    // The next run refills both sets.
    fx::exec(*connection, u"DROP TRIGGER falha"_s);
    queries.refillKeySets({fx::Company, ShippingDay, fx::Russia, 0});
    QCOMPARE(fx::keySet(*connection, 2), (QList<qint64>{704}));
}

void TestReportQueries::reportRows_data()
{
    QTest::addColumn<double>("destination");
    QTest::addColumn<double>("order");
    QTest::addColumn<QList<QStringList>>("expected");

    // AGRUPAMENTO, ESTABELECIMENTO, LOCALIZACAO, SIF, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,
    // CODIGO_PRODUTO, DESCRICAO_PRODUTO, ESPECIE_VOLUME, DESCRICAO_DESTINO, QUANTIDADE_CAIXA,
    // QUANTIDADE_CAIXA_TOTAL, PESO, PESO_TOTAL, TITULO_RELATORIO, USUARIO
    const auto line = [](const QString &order, const QString &product, const QString &code,
                         const QString &description, const QString &destination,
                         const QString &boxes, const QString &totalBoxes, const QString &weight,
                         const QString &totalWeight) {
        return row({product, u"Frigorífico Teste"_s, u"Cuiabá-MT"_s, u"SIF 1234"_s, order,
                    product, code, description, u"CAIXA"_s, destination, boxes, totalBoxes,
                    weight, totalWeight, destination, u"TESTE"_s});
    };
    const QString china = u"China"_s;
    // A product on two orders: two rows in one group, each with its own count and weight,
    // both with the product's totals. Ordered by description, then order.
    QTest::addRow("all orders to China")
        << fx::China << 0.0
        << QList<QStringList>{
               line(u"100"_s, u"8"_s, u"88"_s, u"Alcatra"_s, china, u"1"_s, u"1"_s, u"15"_s, u"15"_s),
               line(u"100"_s, u"7"_s, u"77"_s, u"Picanha"_s, china, u"2"_s, u"5"_s, u"30.3"_s, u"57.745"_s),
               line(u"101"_s, u"7"_s, u"77"_s, u"Picanha"_s, china, u"3"_s, u"5"_s, u"27.445"_s, u"57.745"_s)};
    QTest::addRow("one order")
        << fx::China << 101.0
        << QList<QStringList>{
               line(u"101"_s, u"7"_s, u"77"_s, u"Picanha"_s, china, u"3"_s, u"3"_s, u"27.445"_s, u"27.445"_s)};
    QTest::addRow("all destinations")
        << 0.0 << 0.0
        << QList<QStringList>{
               line(u"100"_s, u"8"_s, u"88"_s, u"Alcatra"_s, china, u"1"_s, u"2"_s, u"15"_s, u"18"_s),
               line(u"104"_s, u"8"_s, u"88"_s, u"Alcatra"_s, u"Rússia"_s, u"1"_s, u"2"_s, u"3"_s, u"18"_s),
               line(u"100"_s, u"7"_s, u"77"_s, u"Picanha"_s, china, u"2"_s, u"5"_s, u"30.3"_s, u"57.745"_s),
               line(u"101"_s, u"7"_s, u"77"_s, u"Picanha"_s, china, u"3"_s, u"5"_s, u"27.445"_s, u"57.745"_s)};
    QTest::addRow("no order matches") << fx::Russia << 100.0 << QList<QStringList>{};
}

void TestReportQueries::reportRows()
{
    QFETCH(double, destination);
    QFETCH(double, order);
    QFETCH(QList<QStringList>, expected);

    auto connection = fx::connect(m_path);
    ReportQueries queries(connection.get());
    queries.refillKeySets({fx::Company, ShippingDay, destination, order});
    queries.openReportRows({fx::Company, ShippingDay, destination, order});
    Query &q = *queries.Q_Relatorio();
    const QStringList names{u"AGRUPAMENTO"_s, u"ESTABELECIMENTO"_s, u"LOCALIZACAO"_s, u"SIF"_s,
                            u"SEQUENCIAL_PEDIDO"_s, u"SEQUENCIAL_PRODUTO"_s, u"CODIGO_PRODUTO"_s,
                            u"DESCRICAO_PRODUTO"_s, u"ESPECIE_VOLUME"_s, u"DESCRICAO_DESTINO"_s,
                            u"QUANTIDADE_CAIXA"_s, u"QUANTIDADE_CAIXA_TOTAL"_s, u"PESO"_s,
                            u"PESO_TOTAL"_s, u"TITULO_RELATORIO"_s, u"USUARIO"_s};
    QCOMPARE(q.fieldCount(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(q.fieldName(i), names.at(i));
    QCOMPARE(fx::rows(q), expected);
}

void TestReportQueries::compareRecords(Query &query, const QList<Record> &expected)
{
    const QList<QStringList> actual = fx::rows(query);
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QStringList &r = actual.at(i);
        const Record a{r.at(0).toInt(), r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), r.at(7), r.at(8)};
        QCOMPARE(a.text(), expected.at(i).text());
    }
}

// Types 1 to 4 of the China run, the same under every product. Lots 700 and 701 have
// different lot destinations and pens but the same counts on 2024-03-01: both groups
// count. Record 805 belongs to company 2, which has no plant parameters: no type 2 line.
QList<Record> TestReportQueries::slaughterRecords(Connection &connection)
{
    const QString c0 = fx::traceabilityCode(connection, 1, 1234, u"2024-02-29 00:00:00"_s);
    const QString c1 = fx::traceabilityCode(connection, 1, 1234, u"2024-03-01 00:00:00"_s);
    const QString c2 = fx::traceabilityCode(connection, 2, 5678, u"2024-03-02 00:00:00"_s);
    const QString d0 = u"2024-02-28 00:00:00"_s, d1 = u"2024-02-29 00:00:00"_s,
                  d2 = u"2024-03-01 00:00:00"_s;
    const QString zero = u"0"_s;
    return {
        {1, d0, c0, Dash, zero, Dash, Dash, u"1"_s},
        {1, d1, c1, Dash, zero, Dash, u"2"_s, u"2"_s},
        {1, d2, c2, Dash, zero, Dash, Dash, u"1"_s},
        {2, d0, c0, Dash, zero, Dash, Dash, u"1"_s},
        {2, d1, c1, Dash, zero, Dash, u"1"_s, u"3"_s},
        {3, d0, c0, Dash, zero, Dash, u"1"_s, Dash},
        {3, d1, c1, Dash, zero, Dash, u"4"_s, Dash},
        {3, d2, c2, Dash, zero, Dash, u"1"_s, Dash},
        // A null cold-room provenance is not equal: disqualified.
        {4, d0, c0, Dash, zero, Dash, u"1"_s, Dash},
        {4, d1, c1, Dash, zero, Dash, u"3"_s, u"1"_s},
        {4, d2, c2, Dash, zero, Dash, u"1"_s, Dash},
    };
}

void TestReportQueries::recordsOfProductOnTwoOrders()
{
    auto connection = runFor(fx::China, 0);
    ReportQueries queries(connection.get());
    queries.openRecords(fx::Picanha);

    const QString r300 = u"R-300"_s, r301 = u"R-301"_s;
    const QString d1 = u"2024-02-29 00:00:00"_s, d2 = u"2024-03-01 00:00:00"_s;
    QList<Record> expected = slaughterRecords(*connection);
    expected += QList<Record>{
        // Two print times on 03-02 with 2 boxes and 30.300 kg each: both groups count.
        {5, d1, r300, u"02/03/24"_s, u"4"_s, u"60,600"_s, Dash, Dash},
        {5, d1, r300, u"03/03/24"_s, u"3"_s, u"1.246,845"_s, Dash, Dash},
        {5, d1, r300, u"04/03/24"_s, u"1"_s, u"7,000"_s, Dash, Dash},
        {5, d2, r301, u"03/03/24"_s, u"1"_s, u"5,000"_s, Dash, Dash},
        // Shipping counts the box on order 106, outside this run's orders.
        {6, d1, r300, u"02/03/24"_s, u"4"_s, u"60,600"_s, Dash, Dash},
        {6, d1, r300, u"03/03/24"_s, u"1"_s, u"12,345"_s, Dash, Dash},
        {6, d2, r301, u"03/03/24"_s, u"1"_s, u"5,000"_s, Dash, Dash},
        // Stock is deboning minus shipping; the 03-04 box was never shipped: no line.
        {7, d1, r300, u"02/03/24"_s, u"0"_s, Dash, Dash, Dash},
        {7, d1, r300, u"03/03/24"_s, u"2"_s, u"1.234,500"_s, Dash, Dash},
        {7, d2, r301, u"03/03/24"_s, u"0"_s, Dash, Dash, Dash},
    };
    compareRecords(*queries.Q_Registros(), expected);
}

void TestReportQueries::recordsOfFullyShippedProduct()
{
    auto connection = runFor(fx::China, 0);
    ReportQueries queries(connection.get());
    queries.openRecords(fx::Alcatra);
    // The slaughter side does not depend on the product. Everything deboned was shipped:
    // the stock line shows 0 boxes and no weight.
    const QString d1 = u"2024-02-29 00:00:00"_s;
    QList<Record> expected = slaughterRecords(*connection);
    expected += QList<Record>{
        {5, d1, u"R-300"_s, u"02/03/24"_s, u"1"_s, u"15,000"_s, Dash, Dash},
        {6, d1, u"R-300"_s, u"02/03/24"_s, u"1"_s, u"15,000"_s, Dash, Dash},
        {7, d1, u"R-300"_s, u"02/03/24"_s, u"0"_s, Dash, Dash, Dash},
    };
    compareRecords(*queries.Q_Registros(), expected);
}

void TestReportQueries::recordTypeTexts()
{
    auto connection = runFor(fx::China, 0);
    ReportQueries queries(connection.get());
    queries.openRecords(fx::Picanha);
    Query &q = *queries.Q_Registros();
    const QStringList names{u"TIPO_RELATORIO"_s, u"DESCRICAO_TIPO"_s, u"REVISAO_REGISTRO"_s,
                            u"CODIGO_RASTREABILIDADE"_s, u"DATA_PRODUCAO"_s, u"VOLUMES"_s,
                            u"PESO_LIQUIDO"_s, u"HABILITADO"_s, u"NAO_HABILITADO"_s};
    QCOMPARE(q.fieldCount(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(q.fieldName(i), names.at(i));

    QMap<int, QString> descriptions;
    for (const QStringList &r : fx::rows(q))
        descriptions.insert(r.at(0).toInt(), r.at(1));
    const QMap<int, QString> expected{
        {1, u"Escala Abate"_s},
        {2, u"Calha de Sangria"_s},
        {3, u"Síntese do Abate"_s},
        {4, u"Verificação de PH\rPSO/PHS"_s},
        {5, u"Síntese de Desossa\r(Produção)"_s},
        {6, u"Conferência de \rExpedição"_s},
        {7, u"Estoque de Produção"_s},
    };
    QCOMPARE(descriptions, expected);
    QCOMPARE(expected.value(5).size(), 29);
}

void TestReportQueries::companyAndDestinationLists()
{
    auto connection = fx::connect(m_path);
    ReportQueries queries(connection.get());
    // Company 2 is not permitted; a three-digit code does not fit the format "09".
    queries.Q_Empresa()->open();
    QCOMPARE(fx::rows(*queries.Q_Empresa()),
             (QList<QStringList>{row({u"1"_s, u"( 01) Frigorífico Teste"_s}),
                                 row({u"123"_s, u"(###) Zeta Carnes"_s})}));
    // Only destinations of type D, by name.
    queries.Q_Destino()->open();
    QCOMPARE(fx::rows(*queries.Q_Destino()),
             (QList<QStringList>{row({u"10"_s, u"China  (10)"_s, u"CN"_s}),
                                 row({u"11"_s, u"Rússia  (11)"_s, u"RU"_s})}));
}

QList<QStringList> TestReportQueries::wholeRun(Connection &connection)
{
    ReportQueries queries(&connection);
    queries.refillKeySets({fx::Company, ShippingDay, fx::China, 0});
    queries.openReportRows({fx::Company, ShippingDay, fx::China, 0});
    QList<QStringList> result = fx::rows(*queries.Q_Relatorio());
    for (const double product : {fx::Picanha, fx::Alcatra}) {
        queries.openRecords(product);
        result += fx::rows(*queries.Q_Registros());
    }
    result.append(QStringList{u"keys"_s, QString::number(fx::keySet(connection, 1).size()),
                              QString::number(fx::keySet(connection, 2).size())});
    queries.endRun();
    return result;
}

// A value the plant's Oracle could never hold in its column (text or a blob in a NUMBER
// column, a number beyond its precision, a date that is no date) fails the run with a
// message naming the table, the column and the row's key, instead of becoming 0 kg.
void TestReportQueries::valueThatDoesNotFitItsColumnFailsTheRun_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("expected");
    const QString prefix = u"Valor inválido no banco da planta: a coluna "_s;
    const struct {
        const char *name;
        const char *update;
        QString expected;
    } rows[] = {
        {"text weight of a shipped box", "UPDATE item_pedido_lote SET peso = 'NaN' WHERE id_item_pedido_lote = 901",
         u"PESO (NUMBER(12,3)) da tabela KERVA_VEN.ITEM_PEDIDO_LOTE tem o texto 'NaN', que não é um "
         "número, na linha de ID_ITEM_PEDIDO_LOTE 901."_s},
        {"blob weight", "UPDATE item_pedido_lote SET peso = x'00ff' WHERE id_item_pedido_lote = 904",
         u"PESO (NUMBER(12,3)) da tabela KERVA_VEN.ITEM_PEDIDO_LOTE tem um valor binário de 2 bytes, "
         "que não é um número, na linha de ID_ITEM_PEDIDO_LOTE 904."_s},
        {"weight beyond its precision", "UPDATE item_pedido_lote SET peso = 1e300 WHERE id_item_pedido_lote = 906",
         u"PESO (NUMBER(12,3)) da tabela KERVA_VEN.ITEM_PEDIDO_LOTE tem o número 1e+300, que não cabe "
         "em NUMBER(12,3), na linha de ID_ITEM_PEDIDO_LOTE 906."_s},
        {"text weight of a produced box", "UPDATE lote_entrada SET peso = 'abc' WHERE id_lote_entrada = 6",
         u"PESO (NUMBER(12,3)) da tabela KERVA_PCP.LOTE_ENTRADA tem o texto 'abc', que não é um "
         "número, na linha de ID_LOTE_ENTRADA 6."_s},
        {"print date that is no date",
         "UPDATE lote_entrada SET data_impressa = '2024-02-31 07:00:00' WHERE id_lote_entrada = 9",
         u"DATA_IMPRESSA (DATE) da tabela KERVA_PCP.LOTE_ENTRADA tem o texto '2024-02-31 07:00:00', "
         "que não é uma data, na linha de ID_LOTE_ENTRADA 9."_s},
        {"slaughter date as a number", "UPDATE registro_abate SET data_abate = 45351 WHERE id_registro_abate = 800",
         u"DATA_ABATE (DATE) da tabela KERVA_PEC.REGISTRO_ABATE tem o número 45351, que não é uma "
         "data, na linha de ID_REGISTRO_ABATE 800."_s},
        {"production item's slaughter date as words",
         "UPDATE item_tabela_pcp SET data_abate = 'ontem' WHERE id_item_tabela_pcp = 401",
         u"DATA_ABATE (DATE) da tabela KERVA_PCP.ITEM_TABELA_PCP tem o texto 'ontem', que não é uma "
         "data, na linha de ID_ITEM_TABELA_PCP 401."_s},
        {"provenance as text", "UPDATE registro_abate SET procedencia_calha = 'dez' WHERE id_registro_abate = 801",
         u"PROCEDENCIA_CALHA (NUMBER(10,0)) da tabela KERVA_PEC.REGISTRO_ABATE tem o texto 'dez', que "
         "não é um número, na linha de ID_REGISTRO_ABATE 801."_s},
        {"fractional provenance", "UPDATE registro_abate SET procedencia_camara = 10.5 WHERE id_registro_abate = 802",
         u"PROCEDENCIA_CAMARA (NUMBER(10,0)) da tabela KERVA_PEC.REGISTRO_ABATE tem o número 10.5, que "
         "não cabe em NUMBER(10,0), na linha de ID_REGISTRO_ABATE 802."_s},
        {"blob product name", "UPDATE produto SET descricao = x'414243' WHERE sequencial_produto = 7",
         u"DESCRICAO (VARCHAR2(60)) da tabela KERVA_VEN.PRODUTO tem um valor binário de 3 bytes, que "
         "não é um texto, na linha de SEQUENCIAL_PRODUTO 7."_s},
        {"SIF as text", "UPDATE empresa SET sif = 'SIF1' WHERE codigo_empresa = 1",
         u"SIF (NUMBER(6,0)) da tabela KERVA_FIS.EMPRESA tem o texto 'SIF1', que não é um número, na "
         "linha de CODIGO_EMPRESA 1."_s},
        {"invoice date that is no date",
         "UPDATE pedido SET data_faturamento = '2024-03-05 25:00:00' WHERE sequencial_pedido = 100",
         u"DATA_FATURAMENTO (DATE) da tabela KERVA_VEN.PEDIDO tem o texto '2024-03-05 25:00:00', que "
         "não é uma data, na linha de SEQUENCIAL_PEDIDO 100."_s},
    };
    for (const auto &r : rows)
        QTest::addRow("%s", r.name) << QString::fromLatin1(r.update) << prefix + r.expected;
}

void TestReportQueries::valueThatDoesNotFitItsColumnFailsTheRun()
{
    QFETCH(QString, update);
    QFETCH(QString, expected);
    const QString path = copyOfFixture(u"crafted.db"_s);
    QVERIFY(!path.isEmpty());
    {
        PlantWriter writer(path);
        QCOMPARE(writer.exec(update.toUtf8().constData()), SQLITE_OK);
    }
    auto connection = fx::connect(path);
    QString message;
    try {
        wholeRun(*connection);
    } catch (const ModuleError &e) {
        message = e.message();
    }
    QCOMPARE(message, expected);
}

// On Oracle a date stored without its time is the same DATE as midnight: the embedded
// engine selects, groups and joins dates as dates whatever their stored form.
void TestReportQueries::datesCompareAsDatesWhateverTheirStoredForm_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("rows");
    QTest::addRow("the day alone where the time is midnight") << u"substr(%1, 1, 10)"_s << u"1"_s;
    QTest::addRow("the day alone on every other row") << u"substr(%1, 1, 10)"_s << u"rowid % 2 = 0"_s;
    QTest::addRow("T between day and time on every other row") << u"replace(%1, ' ', 'T')"_s
                                                               << u"rowid % 2 = 1"_s;
}

void TestReportQueries::datesCompareAsDatesWhateverTheirStoredForm()
{
    QFETCH(QString, form);
    QFETCH(QString, rows);
    auto original = fx::connect(m_path);
    const QList<QStringList> expected = wholeRun(*original);

    const QString path = copyOfFixture(u"dates.db"_s);
    QVERIFY(!path.isEmpty());
    {
        PlantWriter writer(path);
        const QList<std::pair<const char *, const char *>> dates{
            {"pedido", "data_faturamento"},     {"tabela_pcp", "data_programacao"},
            {"item_tabela_pcp", "data_abate"},  {"lote_abate", "data"},
            {"registro_abate", "data_abate"},   {"lote_entrada", "data_impressa"},
            {"ordem_compra_gado", "data_compra"}};
        for (const auto &[table, column] : dates) {
            const QString c = QString::fromLatin1(column);
            const QString condition = form.startsWith(u"substr"_s) ? c + u" LIKE '% 00:00:00' AND "_s
                                                                   : QString();
            const QByteArray sql = (u"UPDATE "_s + QString::fromLatin1(table) + u" SET "_s + c
                                    + u" = "_s + form.arg(c) + u" WHERE "_s + condition
                                    + rows)
                                       .toUtf8();
            QCOMPARE(writer.exec(sql.constData()), SQLITE_OK);
        }
        QVERIFY(scalarOf(writer.db, "SELECT count(*) FROM registro_abate WHERE data_abate NOT LIKE '____-__-__ __:__:__'")
                != u"0"_s);
    }
    auto connection = fx::connect(path);
    QCOMPARE(wholeRun(*connection), expected);
}

QString TestReportQueries::copyOfFixture(const QString &name)
{
    const QString copy = m_dir.filePath(name);
    QFile::remove(copy);
    if (!QFile::copy(m_path, copy))
        return {};
    return copy;
}


// Each statement of a run reads the plant as it was when the run began: a writer that
// commits between the key sets and the report rows (here it ships nothing any more) is
// seen by the next run, never half-way through this one.
void TestReportQueries::runReadsOneSnapshotWhileThePlantWrites()
{
    const QString path = copyOfFixture(u"snapshot.db"_s);
    QVERIFY(!path.isEmpty());
    auto connection = fx::connect(path);
    ReportQueries queries(connection.get());
    PlantWriter writer(path);
    int statements = 0;
    int written = -1;
    queries.setAfterStatementForTesting([&] {
        if (++statements == 1)
            written = writer.exec("DELETE FROM item_pedido_lote");
    });
    queries.refillKeySets({fx::Company, ShippingDay, fx::China, 0});
    queries.openReportRows({fx::Company, ShippingDay, fx::China, 0});
    QCOMPARE(written, SQLITE_OK);  // the plant was not held up
    QCOMPARE(fx::keySet(*connection, 1), (QList<qint64>{300, 301}));
    QCOMPARE(fx::rows(*queries.Q_Relatorio()).size(), 3);
    queries.openRecords(fx::Picanha);
    QVERIFY(!fx::rows(*queries.Q_Registros()).isEmpty());
    queries.endRun();

    queries.setAfterStatementForTesting({});
    queries.refillKeySets({fx::Company, ShippingDay, fx::China, 0});
    queries.openReportRows({fx::Company, ShippingDay, fx::China, 0});
    QCOMPARE(fx::keySet(*connection, 1), QList<qint64>{});
    QCOMPARE(fx::rows(*queries.Q_Relatorio()).size(), 0);
    queries.endRun();
}

// A plant writer holding the file's write lock for as long as the whole run takes (far
// beyond the busy timeout) neither holds the run up nor changes what it reads: the run
// equals a solo run, and the writer commits at once afterwards, since the run never
// takes the write lock itself.
void TestReportQueries::writerHoldingTheFileForTheWholeRunDoesNotHoldItUp_data()
{
    QTest::addColumn<QByteArray>("begin");
    QTest::addRow("BEGIN EXCLUSIVE") << QByteArray("BEGIN EXCLUSIVE");
    QTest::addRow("long write transaction") << QByteArray("BEGIN IMMEDIATE");
}

void TestReportQueries::writerHoldingTheFileForTheWholeRunDoesNotHoldItUp()
{
    QFETCH(QByteArray, begin);
    const QString path = copyOfFixture(u"locked.db"_s);
    QVERIFY(!path.isEmpty());
    const auto run = &TestReportQueries::wholeRun;
    auto solo = fx::connect(path);
    const QList<QStringList> expected = run(*solo);
    QVERIFY(expected.size() > 10);

    auto connection = fx::connect(path);
    PlantWriter writer(path);
    const QByteArray write = begin + "; DELETE FROM item_pedido_lote; DELETE FROM lote_entrada";
    QCOMPARE(writer.exec(write.constData()), SQLITE_OK);
    QList<QStringList> actual;
    try {
        actual = run(*connection);
    } catch (const ModuleError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(writer.exec("COMMIT"), SQLITE_OK);
    QCOMPARE(actual, expected);
    // The next run sees the commit.
    const QList<QStringList> after = run(*connection);
    QCOMPARE(after, (QList<QStringList>{QStringList{u"keys"_s, u"0"_s, u"0"_s}}));
}

// Makes `path` a file this process may only read, and returns the name to read it by:
// a read-only bind mount of its folder for a privileged process (which permissions do not
// stop), else the file's mode. Writers opened before keep writing. Empty when neither works.
class ReadOnlyView
{
public:
    explicit ReadOnlyView(const QString &path)
    {
        const QFileInfo file(path);
        if (geteuid() != 0) {
            if (QFile::setPermissions(path, QFileDevice::ReadOwner))
                m_path = path;
            return;
        }
        m_mountPoint = file.absolutePath() + u"-readonly"_s;
        QDir().mkpath(m_mountPoint);
        const QByteArray from = QFile::encodeName(file.absolutePath());
        const QByteArray to = QFile::encodeName(m_mountPoint);
        if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_mounted = true;
        if (::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
            m_path = m_mountPoint + u"/"_s + file.fileName();
    }
    ~ReadOnlyView()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_mountPoint;
    bool m_mounted = false;
};

// A session that may only read the plant file reads one snapshot all the same, in WAL mode
// too, while a writer commits. On a file in rollback-journal mode the run's shared lock
// holds writers back.
void TestReportQueries::fileThatMayOnlyBeReadGetsOneReadTransaction_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<int>("writerResult");
    QTest::addRow("WAL") << u"wal"_s << SQLITE_OK;
    QTest::addRow("rollback journal") << u"delete"_s << SQLITE_BUSY;
}

void TestReportQueries::fileThatMayOnlyBeReadGetsOneReadTransaction()
{
    QFETCH(QString, journalMode);
    QFETCH(int, writerResult);
    QDir(m_dir.path()).mkdir(journalMode);
    const QString path = m_dir.filePath(journalMode + u"/plant.db"_s);
    QVERIFY(QFile::copy(m_path, path));
    PlantWriter writer(path);
    const QByteArray pragma = "PRAGMA journal_mode = " + journalMode.toLatin1();
    QCOMPARE(scalarOf(writer.db, pragma.constData()), journalMode);
    QCOMPARE(scalarOf(writer.db, "SELECT count(*) FROM item_pedido_lote"), u"12"_s);

    ReadOnlyView view(path);
    if (view.path().isEmpty())
        QSKIP("This process can make no file that it may only read.");
    auto connection = fx::connect(view.path());
    QCOMPARE(sqlite3_db_readonly(connection->sqliteHandle(), "main"), 1);
    ReportQueries queries(connection.get());
    int written = -1;
    queries.setAfterStatementForTesting([&] {
        if (written < 0)
            written = writer.exec("DELETE FROM item_pedido_lote");
    });
    queries.refillKeySets({fx::Company, ShippingDay, fx::China, 0});
    queries.openReportRows({fx::Company, ShippingDay, fx::China, 0});
    QCOMPARE(written, writerResult);
    QCOMPARE(fx::rows(*queries.Q_Relatorio()).size(), 3);
    queries.endRun();
    connection.reset();
}

QTEST_GUILESS_MAIN(TestReportQueries)
#include "tst_reportqueries.moc"
