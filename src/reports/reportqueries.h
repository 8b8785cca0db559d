// The statements of the pre-shipment control report: the two key-set blocks, the company
// and destination lists, the report rows and the per-product traceability records.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class Connection;
class Query;
class ReadSnapshot;
struct ShippingSelection;

class ReportQueries
{
public:
    // Loads every statement in the dialect of `connection`, which must outlive this object.
    explicit ReportQueries(Connection *connection);
    ~ReportQueries();
    ReportQueries(const ReportQueries &) = delete;
    ReportQueries &operator=(const ReportQueries &) = delete;

    Connection *connection() const { return m_connection; }

    Query *Q_InsereOP() const { return m_insereOP.get(); }
    Query *Q_InsereRegistroAbate() const { return m_insereRegistroAbate.get(); }
    Query *Q_Empresa() const { return m_empresa.get(); }
    Query *Q_Destino() const { return m_destino.get(); }
    Query *Q_Relatorio() const { return m_relatorio.get(); }
    Query *Q_Registros() const { return m_registros.get(); }

    // Replaces key set 1 (production tables behind the chosen orders), then key set 2
    // (their slaughter lots). An order or destination of 0 means all. Each block is one
    // atomic call; a failure in the second leaves key set 2 of the previous run and
    // reaches the caller with the database's message.
    // It begins the run: on the embedded engine every statement from here to endRun()
    // reads one snapshot of the plant (see ReadSnapshot), whatever other processes commit.
    void refillKeySets(const ShippingSelection &selection);
    // Ends the run's snapshot, keeping its key sets; call it once the run has read all it
    // needs (the pages are laid out). The next refillKeySets() ends it too.
    void endRun();
    // Tests only: runs after each statement of a run (key-set blocks, report rows, records).
    void setAfterStatementForTesting(std::function<void()> hook) { m_afterStatement = std::move(hook); }
    // Reopens the report rows for the same selection; call after refillKeySets().
    void openReportRows(const ShippingSelection &selection);
    // Reopens the traceability records of one product (types 1 to 7).
    void openRecords(double sequencialProduto);

private:
    // Reloads the texts when the connection's engine is not the one they were loaded for.
    void loadStatements();
    static void bindSelection(Query &query, const ShippingSelection &selection);
    void afterStatement();

    Connection *m_connection;
    QString m_dialect;
    std::unique_ptr<Query> m_insereOP;
    std::unique_ptr<Query> m_insereRegistroAbate;
    std::unique_ptr<Query> m_empresa;
    std::unique_ptr<Query> m_destino;
    std::unique_ptr<Query> m_relatorio;
    std::unique_ptr<Query> m_registros;
    std::unique_ptr<ReadSnapshot> m_snapshot;
    std::function<void()> m_afterStatement;
};
