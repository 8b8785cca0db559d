// The floor of a whole R213 run: its statements through the bare sqlite3 library and their
// rows drawn straight into QPdfWriter with QPainter, page header, product heading, each
// row's cells, rules and mask, and the footer, where the layout puts them. It runs none
// of the project's report code, so nothing the engine does can hide in it.
#pragma once

#include "demoday.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

class FloorReport
{
public:
    // A plant session on `path` as user "demo" (PREEMBARQUE_PASSWORD and
    // PREEMBARQUE_ROLE_PASSWORD); ModuleError when it cannot be set up.
    FloorReport(const QString &path, const Day &day);
    ~FloorReport();
    FloorReport(const FloorReport &) = delete;
    FloorReport &operator=(const FloorReport &) = delete;

    struct Times
    {
        double statements = 0;  // seconds
        double drawing = 0;
    };
    // Runs every statement of the report and draws its pages into `pdf`.
    Times run(const QString &pdf);
    // Seconds of the statements that come before the first page: the key sets, the report
    // rows and the first product's records.
    double statementsToFirstPage();

    int rowCount() const { return int(m_rows.size()); }
    int productCount() const { return int(m_records.size()); }
    int pageCount() const { return m_pages; }

private:
    struct Result
    {
        QHash<QString, int> columns;
        QList<QStringList> rows;
    };
    Result runStatement(const QString &sql, const QHash<QString, QVariant> &params);
    void selectRows();
    double draw(const QString &pdf);

    sqlite3 *m_db = nullptr;
    Day m_day;
    QHash<QString, QVariant> m_selection;
    QString m_insereOP, m_insereRA, m_relatorio, m_registros;
    QHash<QString, int> m_rowColumns, m_recordColumns;
    QList<QStringList> m_rows;
    QHash<QString, QList<QStringList>> m_records;  // by product
    int m_pages = 0;
};
