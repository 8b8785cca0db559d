// The C interface of the search windows and the lookup: each export opens one window
// modally and hands its result back as module-owned texts in the locale's encoding.
#include "module/preembarque.h"

#include "common/moduleerror.h"
#include "data/valuetext.h"
#include "module/exportguard.h"
#include "module/lookupwindow.h"
#include "module/moduleruntime.h"
#include "module/queryprobe.h"
#include "search/columncount.h"
#include "search/tf_pesquisaglobal7.h"
#include "search/tf_pesquisaglobal7report.h"
#include "session/tglobal_library.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;
using ExportGuard::guarded;

namespace {

// The texts the last call handed to the host; the next call of any of these exports
// replaces them, so a host that keeps a pointer past that reads freed memory.
class ResultTexts
{
public:
    void clear()
    {
        m_pointers.clear();
        m_texts.clear();
    }
    const char *add(const QString &text)
    {
        m_texts.append(text.toLocal8Bit());
        return m_texts.constLast().constData();
    }
    // Pointers to every text added since clear(), in order, then a null pointer; never
    // null itself, so an empty list differs from a cancelled window.
    const char *const *array()
    {
        m_pointers.clear();
        for (const QByteArray &text : std::as_const(m_texts))
            m_pointers.push_back(text.constData());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }
    int count() const { return int(m_texts.size()); }

private:
    QList<QByteArray> m_texts;
    std::vector<const char *> m_pointers;
};

ResultTexts &results()
{
    static ResultTexts texts;
    return texts;
}

QString hostText(const char *text)
{
    return QString::fromLocal8Bit(text ? text : "");
}

// Starts the module and checks what every window needs before any of it is built.
void prepare(const QString &sql)
{
    ModuleRuntime::instance().ensureStarted();
    ExportGuard::requireDbSync();
    if (sql.trimmed().isEmpty())
        throw ModuleError(u"A consulta da pesquisa está vazia."_s);
}

void requirePosition(int value, const char *argument)
{
    if (value < 1)
        throw ModuleError(u"%1 inválido: %2 (as posições contam a partir de 1)."_s
                              .arg(QLatin1StringView(argument))
                              .arg(value));
}

void requireOperator(int value)
{
    if (value < 1 || value > 9)
        throw ModuleError(u"default_operator inválido: %1 (use de 1 \"Iniciado\" a 9 \"<>\")."_s.arg(value));
}

void requireColumn(int position, const char *argument, int columns)
{
    if (position > columns)
        throw ModuleError(u"%1 %2 não é uma coluna do resultado, que tem %3 de dados."_s
                              .arg(QLatin1StringView(argument))
                              .arg(position)
                              .arg(columnCountText(columns)));
}

// The multi-select dialog shows its own failures and answers them like a cancel, so what
// can be known before it opens is checked here, where the host hears of it.
void requireWindowColumns(const QString &sql, int resultField, bool multiSelect)
{
    const int columns = int(probeColumns(globalLibrary().DBXConnection, sql).size());
    // Position 0 of the grid is the selection column, whether or not the query has one.
    const int limit = multiSelect ? TF_PesquisaGlobal7Report::GridPositions
                                  : TF_PesquisaGlobal7Report::GridPositions - 1;
    if (columns > limit)
        throw ModuleError(u"A consulta tem %1 colunas; a janela de pesquisa mostra no máximo %2."_s
                              .arg(columns)
                              .arg(limit));
    requireColumn(resultField, "result_field", multiSelect ? columns - 1 : columns);
}

} // namespace

extern "C" {

PREEMBARQUE_EXPORT int Ex_PesquisaGlobal7(const char *sql, int result_field, int default_field,
                                          int default_operator, int word_search,
                                          const char *order_field, const char **value)
{
    if (value)
        *value = nullptr;
    return guarded([=] {
        results().clear();
        const QString query = hostText(sql);
        prepare(query);
        requirePosition(result_field, "result_field");
        requirePosition(default_field, "default_field");
        requireOperator(default_operator);
        // The dialog would tell a column beyond the result only after the person's OK.
        requireColumn(result_field, "result_field",
                      int(probeColumns(globalLibrary().DBXConnection, query).size()));
        const QVariant answer =
            F_PesquisaGlobal7->Open(query, result_field, default_field, default_operator,
                                    word_search ? pgWordSearch : pgSingle, hostText(order_field));
        // Cancel (and OK over an empty result) gives no value at all; a null column of an
        // accepted row still carries its type.
        if (answer.isValid() && value)
            *value = results().add(valueText(answer));
    });
}

PREEMBARQUE_EXPORT int Ex_PesquisaGlobal7Report(const char *sql, int result_field, int default_field,
                                                int default_operator, const char *active_column,
                                                unsigned char multi_select,
                                                const char *const **values, int *count)
{
    if (values)
        *values = nullptr;
    if (count)
        *count = 0;
    return guarded([=] {
        results().clear();
        const QString query = hostText(sql);
        prepare(query);
        requirePosition(result_field, "result_field");
        requirePosition(default_field, "default_field");
        requireOperator(default_operator);
        requireWindowColumns(query, result_field, multi_select != 0);
        TF_PesquisaGlobal7Report &dialog = *F_PesquisaGlobal7Report;
        TParametrosPesquisa &p = dialog.parametrosPesquisa;
        p.Sql = query;
        p.ResultField = result_field;
        p.DefaultField = default_field;
        p.DefaultOperator = default_operator;
        // The dialog compares the name with upper-cased column names.
        p.nomeCampoAtivo = hostText(active_column).trimmed().toUpper();
        p.Style = pgWordSearch;
        p.utilizaMultiplasSelecao = multi_select != 0;
        // The dialog's own 0-based position is the one that chooses the column.
        dialog.ResultField = result_field - 1;
        const std::optional<QStringList> answer = dialog.Open();
        if (!answer)
            return;
        for (const QString &text : *answer)
            results().add(text);
        if (values)
            *values = results().array();
        if (count)
            *count = results().count();
    });
}

PREEMBARQUE_EXPORT int Ex_PesquisaKv(const char *sql, int result_field, int description_field,
                                     int packet_records, const char **code, const char **description)
{
    if (code)
        *code = nullptr;
    if (description)
        *description = nullptr;
    return guarded([=] {
        results().clear();
        const QString query = hostText(sql);
        prepare(query);
        requirePosition(result_field, "result_field");
        requirePosition(description_field, "description_field");
        if (packet_records < 1 && packet_records != -1)
            throw ModuleError(u"packet_records inválido: %1 (use -1 para todas as linhas ou um número positivo)."_s
                                  .arg(packet_records));
        // The window would show a rejected query only once a person picks or types a code.
        const int columns = int(probeColumns(globalLibrary().DBXConnection, query).size());
        requireColumn(result_field, "result_field", columns);
        requireColumn(description_field, "description_field", columns);
        LookupWindow window(query, result_field, description_field, packet_records,
                            ModuleRuntime::instance().applicationWindow());
        window.exec();
        const char *codeText = results().add(window.code());
        const char *descriptionText = results().add(window.description());
        if (code)
            *code = codeText;
        if (description)
            *description = descriptionText;
    });
}

} // extern "C"
