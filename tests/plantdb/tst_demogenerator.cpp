// Demo data generator: same seed gives the same rows; every case the report needs exists.
#include "plantfixture.h"
#include "plantdb/demogenerator.h"
#include "plantdb/demosummary.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

// Every plant table the generator fills, in a fixed order, so the digest below covers each of them
// and two files are compared table by table.
const char *const kPlantTables[] = {
    "empresa", "destino_abate", "ordem_compra_gado", "lote_abate", "registro_abate",
    "parametros", "pesagem_desossa", "linha_producao", "tabela_pcp", "item_tabela_pcp",
    "ordem_producao", "quarteio", "lote_entrada", "produto", "pedido", "ordem_venda",
    "item_pedido", "item_pedido_lote", "kerva_permissao_empresa"};

// Digests the rows of every listed table in rowid order, so two files with the same rows give the
// same digest whatever their page layout. The table name goes in before its rows and a "|" after
// each value, so a row that moves to another table, or a value that shifts to another column,
// changes the digest.
QByteArray contentHash(const QString &path)
{
    sqlite3 *db = nullptr;
    // Read-only, so hashing a file never changes what a later hash of the same file sees.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table : kPlantTables) {
        sqlite3_stmt *stmt = nullptr;
        // Ordering by rowid makes the digest depend on insertion order as well as on contents, so
        // a seed must also fix the order in which the generator inserts.
        const QByteArray sql = "SELECT * FROM " + QByteArray(table) + " ORDER BY rowid";
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        hash.addData(table);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const int type = sqlite3_column_type(stmt, c);
                // The storage type goes in next to the text, so an integer 1 and a text '1' hash
                // differently.
                hash.addData(QByteArray::number(type));
                // A NULL value adds no text, so only its type tells it apart from an empty string.
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
                hash.addData("|");
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    // Raw SHA-256 bytes, only ever compared for equality.
    return hash.result();
}

// Key set 1 and both ways of key set 2 for company 1, 12/03/2024, CHINA, all orders.
const char *const kHeavyRunKeySets =
    "WITH ks1 AS (SELECT DISTINCT t.id_tabela_pcp id FROM pedido p"
    "  JOIN item_pedido ip ON p.sequencial_pedido = ip.sequencial_pedido"
    "  JOIN ordem_venda ov ON ov.id_ordem_venda = ip.id_ordem_venda"
    "  JOIN item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
    "  JOIN lote_entrada l ON l.id_item_pedido_lote = ipl.id_item_pedido_lote"
    "  JOIN tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"
    "  WHERE p.codigo_empresa = 1 AND p.data_faturamento = '2024-03-12 00:00:00'"
    "    AND ov.id_destino_abate = 1),"
    " way_a AS (SELECT DISTINCT r.id_lote_abate id FROM ordem_producao o"
    "  JOIN pesagem_desossa pd ON pd.id_ordem_producao = o.id_ordem_producao"
    "  JOIN quarteio q ON q.id_lote_entrada = pd.id_lote_entrada"
    "  JOIN registro_abate r ON r.id_registro_abate = q.id_registro_abate"
    "  WHERE o.id_tabela_pcp IN ks1),"
    " way_b AS (SELECT DISTINCT la.id_lote_abate id FROM tabela_pcp t"
    "  JOIN linha_producao lp ON lp.id_linha_producao = t.id_linha_producao"
    "  JOIN lote_abate la ON la.data = t.data_programacao"
    "  JOIN ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado"
    "   AND oc.codigo_empresa = lp.codigo_empresa"
    "  WHERE lp.tipo_processo = 'M' AND t.id_tabela_pcp IN ks1) ";

} // namespace

// Builds one demo database at seed 42 in initTestCase and keeps it open read-only in db; the other
// tests query that file or build further files in the same temporary directory.
class TstDemoGenerator : public QObject
{
    Q_OBJECT

private:
    // Holds every generated file and lives as long as the test object, so demo.db outlasts each
    // single test.
    QTemporaryDir dir;
    // Read-only handle on demo.db, opened once in initTestCase and closed in cleanupTestCase.
    sqlite3 *db = nullptr;
    // Random for each run, so no check rests on a fixed secret; demoUserCanLogIn also proves it
    // never shows up in the summary.
    QString password = randomSecret();
    // Role password, random for each run like the login password; demoUserCanLogIn passes it to
    // kerva_set_role.
    QString rolePassword = randomSecret();

    // Runs the generator into dir/name with the shared passwords and the given seed, and returns
    // the path. The TestMinimum hash cost keeps each run fast. Whatever the generator throws
    // passes through, which refusesExistingFileAndKeepsIt relies on.
    QString generate(const QString &name, quint64 seed)
    {
        plantdb::DemoOptions o;
        o.path = dir.filePath(name);
        o.password = password;
        o.rolePassword = rolePassword;
        o.seed = seed;
        o.hashCost = plantdb::HashCost::TestMinimum;
        plantdb::DemoGenerator(o).run();
        return o.path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Seed 42 is the reference: sameSeedGivesSameRows builds again with 42 and compares the
        // result with this file.
        const QString path = generate(u"demo.db"_s, 42);
        // Read-only, so no test can change the reference file that later digests are compared
        // with.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }

    void cleanupTestCase() { sqlite3_close(db); }

    // The same seed must give the same digest, and a seed one apart a different one, so the seed
    // really reaches the rows.
    void sameSeedGivesSameRows()
    {
        const QString again = generate(u"again.db"_s, 42);
        const QString other = generate(u"other.db"_s, 43);
        const QByteArray expected = contentHash(dir.filePath(u"demo.db"_s));
        QCOMPARE(contentHash(again), expected);
        QVERIFY(contentHash(other) != expected);
    }

    // Each row is a query that counts the rows of one case. demoHasEveryCase passes only on a
    // count above zero, so each query must give 0 when its case is missing.
    void demoHasEveryCase_data()
    {
        QTest::addColumn<QString>("sql");
        // addRow takes a format string, so the name goes through "%s" and a '%' in it is never
        // read as a format.
        auto row = [](const char *name, const char *sql) { QTest::addRow("%s", name) << QString::fromUtf8(sql); };
        row("company the user may not see, with orders",
            "SELECT count(*) FROM pedido WHERE codigo_empresa NOT IN"
            " (SELECT codigo_empresa FROM kerva_permissao_empresa WHERE usuario = 'DEMO')");
        row("destination of type D with orders",
            "SELECT count(*) FROM ordem_venda ov JOIN destino_abate d USING (id_destino_abate)"
            " WHERE d.tipo_destino = 'D'");
        row("destination of another type with orders",
            "SELECT count(*) FROM ordem_venda ov JOIN destino_abate d USING (id_destino_abate)"
            " WHERE d.tipo_destino <> 'D'");
        // Returns a comparison, 1 or 0, which passes the same above-zero check.
        row("several invoicing dates",
            "SELECT count(DISTINCT data_faturamento) >= 3 FROM pedido");
        row("order with several items",
            "SELECT count(*) FROM (SELECT sequencial_pedido FROM item_pedido"
            " GROUP BY sequencial_pedido HAVING count(*) > 1)");
        // Two orders of one run: same company, invoicing date and destination, with one product
        // appearing on both.
        row("product on two orders of one run",
            "SELECT count(*) FROM (SELECT 1 FROM pedido p"
            " JOIN item_pedido ip ON p.sequencial_pedido = ip.sequencial_pedido"
            " JOIN ordem_venda ov ON ov.id_ordem_venda = ip.id_ordem_venda"
            " JOIN item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
            " GROUP BY p.codigo_empresa, p.data_faturamento, ov.id_destino_abate, ipl.sequencial_produto"
            " HAVING count(DISTINCT p.sequencial_pedido) > 1)");
        // The LIKE keeps only values whose time part is not midnight.
        row("invoicing date with a time of day",
            "SELECT count(*) FROM pedido WHERE data_faturamento NOT LIKE '% 00:00:00'");
        row("sales order without destination",
            "SELECT count(*) FROM ordem_venda WHERE id_destino_abate IS NULL");
        // The provenance rows need at least one slaughter record for each relation between the
        // pen, rail and final provenance columns, and one with no rail provenance.
        row("provenance equal", "SELECT count(*) FROM registro_abate WHERE procedencia_curral = procedencia_calha");
        row("provenance different", "SELECT count(*) FROM registro_abate WHERE procedencia_calha <> procedencia_final");
        row("provenance null", "SELECT count(*) FROM registro_abate WHERE procedencia_calha IS NULL");
        row("destination equal to bleeding rail",
            "SELECT count(*) FROM registro_abate WHERE id_destino_abate = procedencia_calha");
        row("plant parameters for a company with orders",
            "SELECT count(*) FROM parametros WHERE codigo_empresa IN (SELECT codigo_empresa FROM pedido)");
        // count(*) equals count(id_item_pedido_lote) only when no box of the product has a null
        // link, that is, when every box was shipped.
        row("product fully shipped",
            "SELECT count(*) FROM (SELECT sequencial_produto FROM lote_entrada GROUP BY 1"
            " HAVING count(*) = count(id_item_pedido_lote))");
        // A batch is grouped by production item, product and printed date. It passes when some of
        // its boxes are linked to an order item and some are not.
        row("stock left next to shipped boxes of a batch",
            "SELECT count(*) FROM (SELECT 1 FROM lote_entrada"
            " GROUP BY id_item_tabela_pcp, sequencial_produto, data_impressa"
            " HAVING count(id_item_pedido_lote) > 0 AND count(*) > count(id_item_pedido_lote))");
        // A batch in which no box is linked to an order item.
        row("produced batch with nothing shipped",
            "SELECT count(*) FROM (SELECT 1 FROM lote_entrada"
            " GROUP BY id_item_tabela_pcp, sequencial_produto, data_impressa"
            " HAVING count(id_item_pedido_lote) = 0)");
        // way_a reaches slaughter lots through production order, deboning weighing, quartering and
        // slaughter record; way_b goes through a production line of type 'M', matching the
        // programming date and the company of the cattle purchase. This row needs a lot that both
        // ways find.
        row("lot reached by both ways in the heavy run",
            QByteArray(QByteArray(kHeavyRunKeySets) + "SELECT count(*) FROM way_a JOIN way_b USING (id)").constData());
        // EXCEPT keeps the lots that way_b finds and way_a does not.
        row("lot reached by one way only in the heavy run",
            QByteArray(QByteArray(kHeavyRunKeySets)
                       + "SELECT count(*) FROM (SELECT id FROM way_b EXCEPT SELECT id FROM way_a)").constData());
        // Rebuilds the traceability code in SQL: the company code zero-padded to three digits,
        // '-', the sif, '-', then the two-digit year, month and day cut from data_abate. Company
        // 1, for example, gives a code starting "001-".
        row("traceability code of the production items",
            "SELECT count(*) FROM item_tabela_pcp it JOIN tabela_pcp t USING (id_tabela_pcp)"
            " JOIN linha_producao lp USING (id_linha_producao) JOIN empresa e USING (codigo_empresa)"
            " WHERE it.rastreabilidade = printf('%03d', e.codigo_empresa) || '-' || e.sif || '-'"
            " || substr(it.data_abate, 3, 2) || substr(it.data_abate, 6, 2) || substr(it.data_abate, 9, 2)");
    }

    void demoHasEveryCase()
    {
        QFETCH(QString, sql);
        // scalar returns text, and gives "<null>" or an "error: ..." text in place of a number, so
        // toLongLong yields 0 for those and the check fails with that text in the message.
        const QString count = scalar(db, sql);
        QVERIFY2(count.toLongLong() > 0, qPrintable(count));
    }

    // Scale one must give between 1000 and 1199 boxes, and as many linked stock rows in
    // lote_entrada as there are box rows in item_pedido_lote.
    void scaleOneHasAboutAThousandBoxes()
    {
        const qint64 boxes = scalar(db, u"SELECT count(*) FROM item_pedido_lote"_s).toLongLong();
        QVERIFY2(boxes >= 1000 && boxes < 1200, qPrintable(QString::number(boxes)));
        QCOMPARE(scalar(db, u"SELECT count(*) FROM lote_entrada WHERE id_item_pedido_lote IS NOT NULL"_s),
                 QString::number(boxes));
    }

    // Logs in as demo with the generated passwords, enables the role and expects three permitted
    // companies. The summary must then flag the company hidden from DEMO, name the day with the
    // heaviest shipping, and never contain the password.
    void demoUserCanLogIn()
    {
        sqlite3 *session = nullptr;
        const QString path = dir.filePath(u"demo.db"_s);
        sqlite3_open_v2(QFile::encodeName(path).constData(), &session, SQLITE_OPEN_READWRITE, nullptr);
        plantdb::prepareSession(session, path, u"demo"_s, password);
        QCOMPARE(scalar(session, u"SELECT kerva_set_role(?)"_s, {rolePassword}), u"<null>"_s);
        // Counts the companies for which the permission function returns 1 on this connection.
        QCOMPARE(scalar(session, u"SELECT count(*) FROM kerva_fis.empresa"
                                 " WHERE kerva_permissao_empresa(codigo_empresa) = 1"_s),
                 u"3"_s);
        sqlite3_close(session);
        const QString summary = plantdb::DemoSummary::describe(path, u"demo"_s);
        QVERIFY2(summary.contains(u"NÃO visível para DEMO"_s), qPrintable(summary));
        QVERIFY(summary.contains(u"Dia de maior expedição: empresa 1, 12/03/2024, destino CHINA"_s));
        QVERIFY(!summary.contains(password));
    }

    // Generating over an existing file must throw ModuleError and leave the file's rows as they
    // were, which the digests taken before and after confirm.
    void refusesExistingFileAndKeepsIt()
    {
        const QString path = dir.filePath(u"demo.db"_s);
        const QByteArray before = contentHash(path);
        // Seed 7 differs from the file's own seed, so any rows written over it would change the
        // digest.
        QVERIFY_THROWS_EXCEPTION(ModuleError, generate(u"demo.db"_s, 7));
        QCOMPARE(contentHash(path), before);
    }
};

QTEST_GUILESS_MAIN(TstDemoGenerator)
#include "tst_demogenerator.moc"
