// Demo data: companies, destinations, slaughter lots, production tables, boxes and orders
// chosen so that every record type of the pre-shipment report appears.
#include "plantdb/demogenerator.h"

#include "common/moduleerror.h"
#include "plantdb/contractfunctions.h"
#include "plantdb/demorandom.h"
#include "plantdb/oracleformat.h"
#include "plantdb/plantsession.h"
#include "plantdb/sqlitestatement.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <sqlite3.h>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace plantdb {

namespace {

// Static description of one demo company; catalog() writes each entry to empresa and, when
// usesBandDisqualification is set, to parametros, and orders() uses orderShare to pick companies
// for the ordinary orders.
struct CompanyInfo
{
    qint64 code;
    const char *name;
    const char *city;
    const char *uf;
    qint64 sif;
    const char *usesBandDisqualification;  // nullptr: no plant parameters
    // The shares of the four entries sum to 100, so a draw of 0 to 99 in orders() always lands on
    // one company.
    int orderShare;                        // percent of the ordinary orders
};

// Company 2 has no parameter flag, so it gets no parametros row; company 7 is left out of
// DemoGenerator::visibleCompanies().
const CompanyInfo kCompanies[] = {
    {1, "FRIGORÍFICO BOM CORTE LTDA", "BARRA DO GARÇAS", "MT", 2015, "S", 40},
    {2, "FRIGORÍFICO VALE DO ARAGUAIA LTDA", "ARAGUAÍNA", "TO", 1876, nullptr, 25},
    {3, "FRIGORÍFICO SERRA AZUL S.A.", "NOVA ANDRADINA", "MS", 4267, "N", 20},
    {7, "FRIGORÍFICO PANTANAL LTDA", "CAMPO GRANDE", "MS", 3250, "S", 15},
};

struct DestinationInfo
{
    qint64 id;
    const char *name;
    const char *code;
    const char *type;
    // Only destinations with hasOrders are drawn for the ordinary orders, so the two false entries
    // get slaughter rows but no sales orders.
    bool hasOrders;
};

const DestinationInfo kDestinations[] = {
    {1, "CHINA", "CN", "D", true},
    {2, "HONG KONG", "HK", "D", true},
    {3, "CHILE", "CL", "D", true},
    {4, "ARÁBIA SAUDITA", "SA", "D", true},
    {5, "EMIRADOS ÁRABES UNIDOS", "AE", "D", true},
    {6, "UNIÃO EUROPEIA", "UE", "D", false},
    {7, "MERCADO INTERNO", "MI", "I", true},
    {8, "ISRAEL", "IL", "D", false},
};
// These ids match the id column of kDestinations; kDomestic is the one entry of type "I".
constexpr qint64 kChina = 1;
constexpr qint64 kDomestic = 7;

struct ProductInfo
{
    qint64 code;
    const char *name;
};

const ProductInfo kProducts[] = {
    {10101, "CONTRA FILÉ"},       {10102, "PICANHA"},      {10103, "MÚSCULO DIANTEIRO"},
    {10104, "ALCATRA"},           {10105, "FRALDINHA"},    {10106, "CUPIM"},
    {10107, "ACÉM"},              {10108, "PEITO"},        {10109, "COXÃO MOLE"},
    {10110, "COXÃO DURO"},        {10111, "PATINHO"},      {10112, "FILÉ MIGNON"},
    {10113, "LAGARTO"},           {10114, "MÚSCULO TRASEIRO"},
};
// These are product sequence numbers, not product codes: catalog() numbers kProducts from 1 in
// list order, so 1 and 2 are the first two entries and 12 is the twelfth.
constexpr qint64 kContraFile = 1, kPicanha = 2;
// Never left in stock, so the report shows it fully shipped.
constexpr qint64 kFullyShipped = 12;

// Slaughter covers day indexes 0 to 4 from kFirstSlaughter; invoicing covers offsets 0 to 3 from
// kFirstInvoicing, which falls after the last slaughter day.
const QDate kFirstSlaughter(2024, 3, 4);
constexpr int kSlaughterDays = 5;
const QDate kFirstInvoicing(2024, 3, 11);
constexpr int kInvoicingDays = 4;
constexpr int kHeavyDay = 1;  // 12/03/2024, company 1, CHINA

// A production table with its production order; each item pairs its item_tabela_pcp id with the
// slaughter day index, and order() uses that index to date boxes and find slaughter records.
struct Table
{
    qint64 id;
    qint64 productionOrder;
    std::vector<std::pair<qint64, int>> items;  // id_item_tabela_pcp, slaughter day index
};

// Writes all demo rows through prepared inserts and hands out ids from its own counters starting
// at 1, so the rows depend only on the seed and the scale.
class Builder
{
public:
    Builder(sqlite3 *db, const DemoOptions &o)
        : rng(o.seed), db(db), scale(o.scale),
          insEmpresa(db, "INSERT INTO empresa VALUES (?1, ?2, ?3, ?4, ?5)"),
          insParametros(db, "INSERT INTO parametros VALUES (?1, ?2)"),
          insDestino(db, "INSERT INTO destino_abate VALUES (?1, ?2, ?3, ?4)"),
          insProduto(db, "INSERT INTO produto VALUES (?1, ?2, ?3, ?4)"),
          insCompra(db, "INSERT INTO ordem_compra_gado VALUES (?1, ?2, ?3)"),
          insLote(db, "INSERT INTO lote_abate VALUES (?1, ?2, ?3, ?4)"),
          insRegistro(db, "INSERT INTO registro_abate VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
          insLinha(db, "INSERT INTO linha_producao VALUES (?1, ?2, ?3, ?4)"),
          insTabela(db, "INSERT INTO tabela_pcp VALUES (?1, ?2, ?3)"),
          insItemTabela(db, "INSERT INTO item_tabela_pcp VALUES (?1, ?2, ?3, ?4)"),
          insOrdemProducao(db, "INSERT INTO ordem_producao VALUES (?1, ?2)"),
          insLoteEntrada(db, "INSERT INTO lote_entrada VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
          insPesagem(db, "INSERT INTO pesagem_desossa VALUES (?1, ?2, ?3, ?4)"),
          insQuarteio(db, "INSERT INTO quarteio VALUES (?1, ?2, ?3)"),
          insPedido(db, "INSERT INTO pedido VALUES (?1, ?2, ?3)"),
          insOrdemVenda(db, "INSERT INTO ordem_venda VALUES (?1, ?2)"),
          insItemPedido(db, "INSERT INTO item_pedido VALUES (?1, ?2, ?3)"),
          insItemPedidoLote(db, "INSERT INTO item_pedido_lote VALUES (?1, ?2, ?3, ?4)")
    {
    }

    // Counts every row written through insert(); run() reports it as the row count.
    qint64 rows = 0;

    // Order matters: orders() draws tables and slaughter records of every company, so each
    // company's slaughter() and production() must run first.
    void build()
    {
        catalog();
        for (const CompanyInfo &c : kCompanies) {
            slaughter(c);
            production(c);
        }
        orders();
    }

private:
    DemoRandom rng;
    sqlite3 *db;
    int scale;
    // One prepared statement per plant table, bound anew for each row.
    SqliteStatement insEmpresa, insParametros, insDestino, insProduto, insCompra, insLote,
        insRegistro, insLinha, insTabela, insItemTabela, insOrdemProducao, insLoteEntrada,
        insPesagem, insQuarteio, insPedido, insOrdemVenda, insItemPedido, insItemPedidoLote;
    qint64 nextCompra = 1, nextLote = 1, nextRegistro = 1, nextLinha = 1, nextTabela = 1,
           nextItemTabela = 1, nextOrdemProducao = 1, nextLoteEntrada = 1, nextPesagem = 1,
           nextQuarteio = 1, nextPedido = 1, nextOrdemVenda = 1, nextItemPedido = 1,
           nextItemPedidoLote = 1;
    // Slaughter records per company and day, for the quartering links.
    std::map<std::pair<qint64, int>, std::vector<qint64>> records;
    // Production tables per company, filled by production(); order() picks a table of the ordering
    // company from here.
    std::map<qint64, std::vector<Table>> tables;
    std::map<qint64, qint64> sifOf;

    static QString text(const char *s) { return QString::fromUtf8(s); }
    std::map<qint64, QString> dayTexts;
    // Few distinct days, many rows: format each day once.
    const QString &day(QDate d)
    {
        // std::map keeps element references stable across later inserts, so the returned reference
        // stays valid while more days are cached.
        auto it = dayTexts.find(d.toJulianDay());
        if (it == dayTexts.end())
            it = dayTexts.emplace(d.toJulianDay(), OracleFormat::dateText(d)).first;
        return it->second;
    }

    // Binds the values positionally from ?1 in list order, so the list must hold exactly as many
    // values, in column order, as the statement has placeholders.
    void insert(SqliteStatement &st, std::initializer_list<QVariant> values)
    {
        int i = 1;
        for (const QVariant &v : values)
            st.bind(i++, v);
        st.run();
        ++rows;
    }

    // Writes companies, plant parameters, destinations and products; it must run before any other
    // insert that refers to them.
    void catalog()
    {
        for (const CompanyInfo &c : kCompanies) {
            insert(insEmpresa, {c.code, text(c.name), text(c.city), text(c.uf), c.sif});
            sifOf[c.code] = c.sif;
            if (c.usesBandDisqualification)
                insert(insParametros, {c.code, text(c.usesBandDisqualification)});
        }
        for (const DestinationInfo &d : kDestinations)
            insert(insDestino, {d.id, text(d.name), text(d.code), text(d.type)});
        // Products get sequence ids 1 to 14 in kProducts order; these, not the product codes, are
        // what order items refer to.
        qint64 seq = 1;
        for (const ProductInfo &p : kProducts)
            insert(insProduto, {seq++, p.code, text(p.name), u"CAIXA"_s});
    }

    // A provenance: mostly the lot's destination, sometimes another one or none.
    QVariant provenance(qint64 usual)
    {
        // Draws 0 to 99: 0 to 84 keeps the usual destination (85 percent), 85 to 94 picks any
        // destination, possibly the usual one again (10 percent), and 95 to 99 leaves it null (5
        // percent).
        const auto r = rng.between(0, 99);
        if (r < 85)
            return usual;
        if (r < 95)
            return QVariant(qint64(rng.pick(kDestinations).id));
        return QVariant();
    }

    void slaughter(const CompanyInfo &c)
    {
        // Grows by about three lots for every five scale steps, never below 2: scale 1 gives (3 +
        // 2) / 5 = 1, raised to 2; scale 10 gives 32 / 5 = 6. At least two lots keep one lot per
        // day available for deboning.
        const int lotsPerDay = std::max(2, (scale * 3 + 2) / 5);
        for (int d = 0; d < kSlaughterDays; ++d) {
            const QDate date = kFirstSlaughter.addDays(d);
            // Created here even when empty, so box() finds an entry for every company and day
            // index.
            auto &dayRecords = records[{c.code, d}];
            for (int l = 0; l < lotsPerDay; ++l) {
                const qint64 compra = nextCompra++;
                // Each lot gets its own cattle purchase, dated two days before slaughter.
                insert(insCompra, {compra, c.code, day(date.addDays(-2))});
                const qint64 lot = nextLote++;
                // China is favoured (60 percent plus its share of the random pick), so it gets the
                // most slaughter rows.
                const qint64 dest = rng.chance(60) ? kChina : rng.pick(kDestinations).id;
                insert(insLote, {lot, compra, day(date), dest});
                const int animals = int(rng.between(15, 35));
                for (int a = 0; a < animals; ++a) {
                    QVariant curral = dest, calha = provenance(dest), final = provenance(dest),
                             camara = provenance(dest);
                    // The slaughter record's own destination departs from the lot's in about 10
                    // percent of animals, and the random pick may still equal it.
                    QVariant registroDest = rng.chance(90) ? QVariant(dest)
                                                           : QVariant(rng.pick(kDestinations).id);
                    // The first lot of a day always shows equal, different and missing values.
                    if (l == 0 && a < 5) {
                        calha = final = camara = registroDest = dest;
                        // dest % 8 + 1 is always a different id from 1 to 8: destination 1 gives
                        // 2, destination 8 gives 1.
                        if (a == 1) calha = dest % 8 + 1;
                        if (a == 2) calha = QVariant();
                        if (a == 3) final = dest % 8 + 1;
                        if (a == 4) camara = QVariant();
                    }
                    const qint64 id = nextRegistro++;
                    insert(insRegistro, {id, lot, c.code, day(date), registroDest, curral, calha,
                                         final, camara});
                    // The day's last lot was sold as whole carcasses: never deboned here.
                    if (l + 1 < lotsPerDay)
                        dayRecords.push_back(id);
                }
            }
        }
    }

    void production(const CompanyInfo &c)
    {
        // Each company gets two boning lines, typed M and D.
        const qint64 lineM = nextLinha++;
        insert(insLinha, {lineM, c.code, u"DESOSSA 1"_s, u"M"_s});
        const qint64 lineD = nextLinha++;
        insert(insLinha, {lineD, c.code, u"DESOSSA 2"_s, u"D"_s});
        for (int d = 0; d < kSlaughterDays; ++d) {
            const QDate date = kFirstSlaughter.addDays(d);
            // Line M is programmed for its slaughter day; line D deboned the next day and
            // also takes the previous day's carcasses.
            for (const qint64 line : {lineM, lineD}) {
                // Each table has exactly one production order, drawn from its own counter.
                Table t{nextTabela++, nextOrdemProducao++, {}};
                insert(insTabela, {t.id, line, day(line == lineM ? date : date.addDays(1))});
                insert(insOrdemProducao, {t.productionOrder, t.id});
                std::vector<int> days{d};
                // On day index 0 there is no previous day, so that line D table has a single item.
                if (line == lineD && d > 0)
                    days.push_back(d - 1);
                for (const int sd : days) {
                    const QDate slaughterDate = kFirstSlaughter.addDays(sd);
                    const qint64 item = nextItemTabela++;
                    insert(insItemTabela,
                           {item, t.id, day(slaughterDate),
                            ContractFunctions::traceabilityCode(
                                c.code, QString::number(c.sif), slaughterDate)});
                    // Kept so order() can pick an item and know which slaughter day its boxes come
                    // from.
                    t.items.emplace_back(item, sd);
                }
                tables[c.code].push_back(std::move(t));
            }
        }
    }

    // One box entering stock from a production table; allocated when ipl is non-zero.
    void box(qint64 company, qint64 product, const Table &t, const std::pair<qint64, int> &item,
             QDate printed, double peso, qint64 ipl)
    {
        const qint64 id = nextLoteEntrada++;
        // The box shares the allocation's weight, and a box with ipl 0 is stored with a null
        // allocation, meaning it is still in stock.
        insert(insLoteEntrada, {id, t.id, item.first, product, peso, day(printed),
                                ipl ? QVariant(ipl) : QVariant()});
        insert(insPesagem, {nextPesagem++, t.productionOrder, id, peso});
        // Because lotsPerDay is at least 2, the first lot of every day is in this list, so the
        // pick always has a candidate.
        const auto &candidates = records[{company, item.second}];
        insert(insQuarteio, {nextQuarteio++, id, rng.pick(candidates)});
    }

    // One order with its sales order and items; returns the boxes allocated.
    int order(qint64 company, const QString &invoiced, qint64 destination,
              const std::vector<std::pair<qint64, int>> &items)
    {
        const qint64 pedido = nextPedido++;
        insert(insPedido, {pedido, company, invoiced});
        const qint64 ov = nextOrdemVenda++;
        insert(insOrdemVenda, {ov, destination ? QVariant(destination) : QVariant()});
        int boxes = 0;
        for (const auto &[product, count] : items) {
            const qint64 itemPedido = nextItemPedido++;
            insert(insItemPedido, {itemPedido, pedido, ov});
            for (int b = 0; b < count; ++b) {
                const Table &t = rng.pick(tables[company]);
                const auto &item = rng.pick(t.items);
                // Boxes are printed the day after their slaughter day (80 percent) or two days
                // after (20 percent).
                const QDate printed = kFirstSlaughter.addDays(item.second + (rng.chance(20) ? 2 : 1));
                // Weights are whole grams from 18000 to 32000 turned into kilograms, so 18.0 to
                // 32.0 with three decimals.
                const double peso = double(rng.between(18000, 32000)) / 1000.0;
                const qint64 ipl = nextItemPedidoLote++;
                insert(insItemPedidoLote, {ipl, itemPedido, product, peso});
                box(company, product, t, item, printed, peso, ipl);
                // Some boxes of the same batch stay in stock, a few printed on a later day.
                if (product != kFullyShipped && rng.chance(20)) {
                    box(company, product, t, item, rng.chance(25) ? printed.addDays(1) : printed,
                        double(rng.between(18000, 32000)) / 1000.0, 0);
                }
                // Only allocated boxes count; the extra stock boxes do not move the totals
                // orders() compares with its target.
                ++boxes;
            }
        }
        return boxes;
    }

    std::vector<std::pair<qint64, int>> randomItems()
    {
        std::vector<std::pair<qint64, int>> items;
        // One to four items of 3 to 20 boxes each, so one order adds 3 to 80 boxes; a product may
        // appear on more than one item.
        const int n = int(rng.between(1, 4));
        for (int i = 0; i < n; ++i)
            items.emplace_back(rng.between(1, qint64(std::size(kProducts))), int(rng.between(3, 20)));
        return items;
    }

    void orders()
    {
        // The heavy day is the second invoicing day, and the fixed orders below put company 1 and
        // China on it.
        const QString heavyDay = day(kFirstInvoicing.addDays(kHeavyDay));
        // Fixed cases: a product on two orders of the same run, a fully shipped product,
        // an invoicing time of day, a sales order without destination, a domestic order,
        // and orders of the company the demo user may not see.
        qint64 boxes = 0;
        boxes += order(1, heavyDay, kChina, {{kPicanha, 8}, {kContraFile, 6}});
        boxes += order(1, heavyDay, kChina, {{kPicanha, 5}, {kFullyShipped, 4}});
        // This invoicing text carries a time of day, so it differs from the plain heavy-day text
        // and forms a date of its own.
        boxes += order(1, OracleFormat::dateText(QDateTime(kFirstInvoicing.addDays(kHeavyDay),
                                                            QTime(14, 35))),
                       kChina, {{kPicanha, 3}});
        // Destination 0 makes order() store a null destination on the sales order.
        boxes += order(1, heavyDay, 0, {{kContraFile, 3}});
        boxes += order(1, day(kFirstInvoicing.addDays(2)), kDomestic, {{kContraFile, 5}});
        // Company 7 is not among visibleCompanies(), so this order tests what the demo user must
        // not see.
        boxes += order(7, day(kFirstInvoicing), kChina, {{kPicanha, 6}});

        // Scale 1 aims at 1,000 allocated boxes, the first 400 of them on the heavy day; each loop
        // stops only after its total passes the target, so it may overshoot by up to 80 boxes.
        const qint64 target = 1000LL * scale;
        qint64 heavy = boxes;
        while (heavy < target * 2 / 5)
            heavy += order(1, heavyDay, kChina, randomItems());
        boxes = heavy;
        std::vector<qint64> destinations;
        for (const DestinationInfo &d : kDestinations) {
            if (d.hasOrders)
                destinations.push_back(d.id);
        }
        while (boxes < target) {
            qint64 company = kCompanies[0].code;
            // Walks the shares with a draw of 0 to 99: a draw of 70 passes company 1 (70 - 40 =
            // 30) and company 2 (30 - 25 = 5), then 5 < 20 picks company 3.
            for (int r = int(rng.between(0, 99)); const CompanyInfo &c : kCompanies) {
                if (r < c.orderShare) {
                    company = c.code;
                    break;
                }
                r -= c.orderShare;
            }
            // Ordinary orders fall on any of the four invoicing days, the heavy day included.
            const QString invoiced = day(kFirstInvoicing.addDays(rng.between(0, kInvoicingDays - 1)));
            boxes += order(company, invoiced, rng.pick(destinations), randomItems());
        }
    }
};

} // namespace

DemoGenerator::DemoGenerator(DemoOptions options) : m_options(std::move(options)) {}

QList<qint64> DemoGenerator::visibleCompanies()
{
    // Company 7 is left out; one fixed order in orders() belongs to it.
    return {1, 2, 3};
}

void DemoGenerator::run()
{
    // MaxScale keeps the target of 1000 times scale boxes within range.
    if (m_options.scale < 1 || m_options.scale > DemoOptions::MaxScale)
        throw ModuleError(u"A escala deve ser um número inteiro de 1 a %1, não %2."_s
                              .arg(DemoOptions::MaxScale)
                              .arg(m_options.scale));
    // Creates the file and its schema first; the open below has no create flag, so it fails if
    // this step did not leave a file.
    createPlantDatabase(m_options.path, m_options.user, m_options.password,
                        m_options.rolePassword, visibleCompanies(), m_options.hashCost);
    sqlite3 *db = nullptr;
    try {
        if (sqlite3_open_v2(QFile::encodeName(m_options.path).constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            throw ModuleError(m_options.path + u": "_s + sqliteMessage(db));
        // A bulk load into a new file nobody else has open: WAL would write every page
        // twice (log, then checkpoint); the file goes back to WAL once it is filled.
        execSql(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = -65536; BEGIN");
        {
            // The braces end the Builder, and so its statements, before COMMIT and ANALYZE run.
            Builder builder(db, m_options);
            builder.build();
            m_rows = builder.rows;
        }
        // ANALYZE runs after the load so the statistics cover the full tables.
        execSql(db, "COMMIT; ANALYZE; PRAGMA journal_mode = WAL");
    } catch (const ModuleError &) {
        // sqlite3_close_v2 accepts a null handle, so this also works when the open itself failed;
        // the file created above is then removed before the error is rethrown.
        sqlite3_close_v2(db);
        removeDatabaseFiles(m_options.path);
        throw;
    }
    sqlite3_close_v2(db);
}

} // namespace plantdb
