// Loads the report's statements for the connection's dialect and runs them with the
// parameter names and types the database expects.
#include "reports/reportqueries.h"

#include "data/connection.h"
#include "data/dialect.h"
#include "data/query.h"
#include "data/readsnapshot.h"
#include "reports/shippingselection.h"

using namespace Qt::StringLiterals;

ReportQueries::ReportQueries(Connection *connection)
    : m_connection(connection)
    , m_insereOP(std::make_unique<Query>(connection))
    , m_insereRegistroAbate(std::make_unique<Query>(connection))
    , m_empresa(std::make_unique<Query>(connection))
    , m_destino(std::make_unique<Query>(connection))
    , m_relatorio(std::make_unique<Query>(connection))
    , m_registros(std::make_unique<Query>(connection))
{
    // Loading here sets m_dialect, so later calls reload the texts only after the connection
    // changes engine.
    loadStatements();
}

ReportQueries::~ReportQueries() = default;

void ReportQueries::afterStatement()
{
    if (m_afterStatement)
        m_afterStatement();
}

void ReportQueries::endRun()
{
    // The snapshot is moved out before end() runs, so m_snapshot is already empty if end() throws,
    // and a second endRun() does nothing.
    std::unique_ptr<ReadSnapshot> snapshot = std::move(m_snapshot);
    if (snapshot)
        snapshot->end();
}

void ReportQueries::loadStatements()
{
    // The host may point the connection at another engine after the form was made.
    const QString dialect = Dialect::name(*m_connection);
    // Same engine: the loaded texts are kept, and so are any open results.
    if (dialect == m_dialect)
        return;
    const struct {
        Query *query;
        QStringView name;
    } statements[] = {
        {m_insereOP.get(), u"reports/q_insereop"},
        {m_insereRegistroAbate.get(), u"reports/q_insereregistroabate"},
        {m_empresa.get(), u"reports/q_empresa"},
        {m_destino.get(), u"reports/q_destino"},
        {m_relatorio.get(), u"reports/q_relatorio"},
        {m_registros.get(), u"reports/q_registros"},
    };
    for (const auto &s : statements) {
        // Each query is closed before its text changes, so none keeps a result set from the
        // previous engine's statement.
        s.query->close();
        s.query->setSql(Dialect::statement(dialect, s.name));
    }
    m_dialect = dialect;
}

void ReportQueries::bindSelection(Query &query, const ShippingSelection &selection)
{
    // The same four lower-case names bind every selection statement: the company, destination and
    // order as Float, the date as Date.
    query.setParam(u"codigo_empresa"_s, selection.company, ParamType::Float);
    query.setParam(u"data"_s, selection.date, ParamType::Date);
    query.setParam(u"id_destino_abate"_s, selection.destination, ParamType::Float);
    query.setParam(u"sequencial_pedido"_s, selection.order, ParamType::Float);
}

void ReportQueries::refillKeySets(const ShippingSelection &selection)
{
    loadStatements();
    // A snapshot left by the previous run ends before the new run's snapshot begins.
    endRun();
    // The snapshot opens before the key-set blocks, so they and every later statement of this run
    // read inside it.
    m_snapshot = std::make_unique<ReadSnapshot>(*m_connection);
    bindSelection(*m_insereOP, selection);
    // Only Q_InsereOP gets the selection bound here. The second block runs with no parameters set
    // by this method.
    m_insereOP->execSql();
    afterStatement();
    m_insereRegistroAbate->execSql();
    afterStatement();
}

void ReportQueries::openReportRows(const ShippingSelection &selection)
{
    loadStatements();
    // Closed before rebinding, so open() runs the statement again instead of keeping the previous
    // result.
    m_relatorio->close();
    bindSelection(*m_relatorio, selection);
    m_relatorio->open();
    afterStatement();
}

void ReportQueries::openRecords(double sequencialProduto)
{
    loadStatements();
    m_registros->close();
    // This parameter is bound by an upper-case name, unlike the selection's parameters.
    m_registros->setParam(u"SEQUENCIAL_PRODUTO"_s, sequencialProduto, ParamType::Float);
    m_registros->open();
    afterStatement();
}
