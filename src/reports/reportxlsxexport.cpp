// The workbook: values converted through the mapping lists, then written with
// libxlsxwriter into a scratch folder and copied to the path in one atomic replacement
// (or through a pipe). libxlsxwriter formats its numbers with printf, so it works in the C
// locale whatever the process's is.
#include "reports/reportxlsxexport.h"

#include "common/moduleerror.h"
#include "common/ondemandlibrary.h"
#include "data/decimal.h"
#include "reportengine/checkedsavefile.h"
#include "reports/exportmappings.h"
#include "reports/jsonrowmapper.h"
#include "reports/reportdata.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using M = ExportMappings;

// How a column shows its numbers and dates; Auto follows each value's type.
enum class Style { Text, Code, Count, Weight, Date, DateTime, Auto };

// One sheet column: its heading text and the style its cells are written with.
struct Column
{
    QString heading;
    Style style;
};

struct Sheet
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;  // converted values: null, QString, Decimal, bool, QDate, QDateTime
};

// The converted value of `field` among `values` made by `mapper`.
QVariant pick(const JsonRowMapper &mapper, const QVariantList &values, QStringView field)
{
    // The mapper's values line up with its mapping list: the i-th value belongs to the i-th
    // mapping, so the field's position in the list finds its value.
    const TDeDadosParaJSONList &list = mapper.mappings();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).field == field)
            return values.at(i);
    // In a release build, a field missing from the list gives an invalid value, which cell()
    // leaves as an empty cell.
    Q_ASSERT_X(false, "pick", "field not in the mapping list");
    return {};
}

// Record-type texts break their line with a carriage return; one line filters better.
QVariant oneLine(const QVariant &text)
{
    // Values that are not text pass through unchanged.
    if (text.typeId() != QMetaType::QString)
        return text;
    // A run of line breaks splits only once and empty parts are dropped. For example, "Tipo 1\r\n
    // Carne" gives "Tipo 1" and "  Carne", which are trimmed and joined as "Tipo 1 Carne".
    QStringList parts = text.toString().split(QRegularExpression(u"[\r\n]+"_s), Qt::SkipEmptyParts);
    for (QString &p : parts)
        p = p.trimmed();
    return parts.join(u' ');
}

// registro is dereferenced only inside the record loop. That loop runs only when produtos is
// non-empty, which is when write() has built the mapper.
Sheet recordSheet(const ReportData &data, const JsonRowMapper &produto,
                  const std::optional<JsonRowMapper> &registro)
{
    Sheet s{u"Registros"_s,
            {{u"Código do produto"_s, Style::Code}, {u"Produto"_s, Style::Text}, {u"Tipo"_s, Style::Code},
             {u"Registros Analisados"_s, Style::Text}, {u"Revisão do Registro"_s, Style::Date},
             {u"No. Código de Rastreabilidade"_s, Style::Text},
             {u"Animais / Meias Carcaças Desclassificadas"_s, Style::Count},
             {u"Animais / Meias Carcaças Habilitadas"_s, Style::Count}, {u"Data de Produção"_s, Style::Date},
             {u"No. de Volumes"_s, Style::Count}, {u"Peso Líquido"_s, Style::Weight}},
            {}};
    for (const ReportData::Produto &p : data.produtos) {
        // The product's code and description come from its first report row.
        const QVariantList pv = produto.values(data.relatorio.rows.at(p.linhas.first()));
        for (const QVariantList &record : p.registros.rows) {
            const QVariantList rv = registro->values(record);
            // One sheet row per record, with the product's code and name repeated so each row can
            // be filtered on its own.
            s.rows.append({pick(produto, pv, u"codigoProduto"), pick(produto, pv, u"descricaoProduto"),
                           pick(*registro, rv, u"tipoRelatorio"), oneLine(pick(*registro, rv, u"descricaoTipo")),
                           pick(*registro, rv, u"revisaoRegistro"), pick(*registro, rv, u"codigoRastreabilidade"),
                           pick(*registro, rv, u"naoHabilitado"), pick(*registro, rv, u"habilitado"),
                           pick(*registro, rv, u"dataProducao"), pick(*registro, rv, u"volumes"),
                           pick(*registro, rv, u"pesoLiquido")});
        }
    }
    return s;
}

Sheet orderSheet(const ReportData &data, const JsonRowMapper &produto, const JsonRowMapper &pedido)
{
    Sheet s{u"Pedidos"_s,
            {{u"Código do produto"_s, Style::Code}, {u"Produto"_s, Style::Text}, {u"Pedido"_s, Style::Code},
             {u"Volumes"_s, Style::Count}, {u"Peso"_s, Style::Weight}, {u"Volumes do produto"_s, Style::Count},
             {u"Peso do produto"_s, Style::Weight}},
            {}};
    for (const ReportData::Produto &p : data.produtos) {
        for (const int r : p.linhas) {
            // One sheet row per report row. The product's totals are read from that same row,
            // beside the order's own volumes and weight.
            const QVariantList pv = produto.values(data.relatorio.rows.at(r));
            const QVariantList ov = pedido.values(data.relatorio.rows.at(r));
            s.rows.append({pick(produto, pv, u"codigoProduto"), pick(produto, pv, u"descricaoProduto"),
                           pick(pedido, ov, u"sequencialPedido"), pick(pedido, ov, u"quantidadeCaixa"),
                           pick(pedido, ov, u"peso"), pick(produto, pv, u"quantidadeCaixaTotal"),
                           pick(produto, pv, u"pesoTotal")});
        }
    }
    return s;
}

Sheet selectionSheet(const ReportData &data, const JsonRowMapper &parametros, const JsonRowMapper &cabecalho)
{
    // value(0) gives an empty row when the parameters hold none.
    const QVariantList pv = parametros.values(data.parametros.rows.value(0));
    // Sized to the heading mapper's list, so pick()'s index stays in range. With no report row,
    // these values stay null and those parameters show as empty cells.
    QVariantList hv(cabecalho.mappings().size());
    if (!data.relatorio.rows.isEmpty())
        hv = cabecalho.values(data.relatorio.rows.first());
    const QVariant order = pick(parametros, pv, u"sequencialPedido");
    Sheet s{u"Parâmetros"_s, {{u"Parâmetro"_s, Style::Text}, {u"Valor"_s, Style::Auto}}, {}};
    s.rows = {
        {u"Empresa"_s, pick(parametros, pv, u"codigoEmpresa")},
        {u"Estabelecimento"_s, pick(cabecalho, hv, u"estabelecimento")},
        {u"Localização"_s, pick(cabecalho, hv, u"localizacao")},
        {u"SIF"_s, pick(cabecalho, hv, u"sif")},
        {u"Data Expedição"_s, pick(parametros, pv, u"data")},
        {u"Destino"_s, pick(parametros, pv, u"idDestinoAbate")},
        {u"Descrição do destino"_s, pick(cabecalho, hv, u"descricaoDestino")},
        {u"Pedido"_s, order.isNull() ? QVariant(u"Todos"_s) : order},
        {u"Usuário"_s, pick(cabecalho, hv, u"usuario")},
        {u"Emissão"_s, QDateTime(data.emissao.date(), QTime(data.emissao.time().hour(), data.emissao.time().minute(),
                                                               data.emissao.time().second()))},
    };
    return s;
}

Style styleOf(const QVariant &value, Style column)
{
    // A fixed column style wins. Only an Auto column looks at each value: a date, a date-time or a
    // text keeps its kind, and anything else is written as a plain number with format "0".
    if (column != Style::Auto)
        return column;
    switch (value.typeId()) {
    case QMetaType::QDate: return Style::Date;
    case QMetaType::QDateTime: return Style::DateTime;
    case QMetaType::QString: return Style::Text;
    default: return Style::Code;
    }
}

// Characters a cell needs to show `value`, for the column width.
int shownLength(const QVariant &value, Style style)
{
    // Empty cells add nothing to the width.
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QDate: return 10;
    case QMetaType::QDateTime: return 19;
    case QMetaType::Bool: return 5;
    case QMetaType::QString: return int(value.toString().size());
    default: break;
    }
    // A number is measured by its Decimal text. Count and Weight add one place per three
    // characters for group separators: 1234567 has 7 characters, plus 2, giving 9.
    const int digits = int(value.value<Decimal>().toString().size());
    return style == Style::Count || style == Style::Weight ? digits + digits / 3 : digits;
}

// Column widths are in characters of the sheet's default font.
constexpr double kBold = 1.1;          // a bold heading's characters are about this much wider
constexpr double kFilterButton = 2.5;  // the filter button at the heading cell's bottom right
constexpr double kCellPadding = 1;
constexpr double kLeastWidth = 8;
// The widest a column gets; each cell's shown length is also capped at this before it counts.
constexpr double kMostWidth = 60;

// `words` wrapped at blanks into lines of at most `chars` characters (a longer word alone).
QStringList wrapped(const QStringList &words, double chars)
{
    QStringList lines;
    for (const QString &word : words) {
        // A word joins the last line when the line, a blank and the word fit within chars.
        // Otherwise it starts a new line, even when it is longer than chars alone. With chars 8,
        // "Peso do produto" gives "Peso do" and "produto".
        if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= chars)
            lines.last() += u' ' + word;
        else
            lines.append(word);
    }
    return lines;
}

// The width of a column whose contents need `contents`: the heading wraps at blanks where
// a spreadsheet wraps it, at the cell's width, and its last line leaves the filter button
// its room; every line fits.
double columnWidth(const QString &heading, double contents)
{
    const QStringList words = heading.split(u' ', Qt::SkipEmptyParts);
    // Widths are tried from the larger of the least width and the contents upward, in
    // half-character steps, and the first that fits is returned. If none below kMostWidth fits,
    // the result is kMostWidth.
    for (double width = std::max(kLeastWidth, contents); width < kMostWidth; width += 0.5) {
        // Characters per line: the width less the padding, divided by the bold factor.
        const QStringList lines = wrapped(words, (width - kCellPadding) / kBold);
        const auto longest = std::max_element(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
            return a.size() < b.size();
        });
        // A heading with no words fits at once. For example, "Peso" at width 8: the line needs
        // 4×1.1+1 = 5.4, and the last line with the filter button needs 4×1.1+2.5+1 = 7.9, so the
        // width is 8.
        if (lines.isEmpty()
            || (longest->size() * kBold + kCellPadding <= width
                && lines.last().size() * kBold + kFilterButton + kCellPadding <= width))
            return width;
    }
    return kMostWidth;
}

// The C locale on this thread while it lives: printf's numbers then have a decimal point
// whatever LC_NUMERIC the process took from its environment.
class CLocaleScope
{
public:
    // newlocale makes a separate C locale object, and uselocale makes it current for this thread
    // only, so other threads keep their locale.
    CLocaleScope() : m_c(newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
    {
        if (m_c == locale_t(nullptr))
            throw ModuleError(u"Não foi possível montar a planilha: o locale C não está disponível."_s);
        // uselocale returns the thread's previous locale, which the destructor puts back.
        m_previous = uselocale(m_c);
    }
    ~CLocaleScope()
    {
        // The previous locale is restored before the C one is freed, because a locale must not be
        // freed while it is the thread's current one.
        uselocale(m_previous);
        freelocale(m_c);
    }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_c;
    locale_t m_previous = locale_t(nullptr);
};

// libxlsxwriter, loaded the first time a workbook is written: it brings zip and crypto
// libraries of its own that no other output needs. Members keep the library's names.
struct Xlsx
{
    decltype(&::format_set_align) format_set_align;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_bottom) format_set_bottom;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_text_wrap) format_set_text_wrap;
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_close) workbook_close;
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::worksheet_autofilter) worksheet_autofilter;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
    QString error;  // why libxlsxwriter cannot be used, empty when it can
};

const Xlsx &xlsxLibrary()
{
    // Loaded once per process, on first use. The load's error text is kept in error, and the
    // result is cached, so a failed load is not retried while the process runs.
    static const Xlsx functions = [] {
        OnDemandLibrary library(u"xlsxwriter"_s, 4);
        Xlsx f;
        library.bind(f.format_set_align, "format_set_align");
        library.bind(f.format_set_bold, "format_set_bold");
        library.bind(f.format_set_bottom, "format_set_bottom");
        library.bind(f.format_set_num_format, "format_set_num_format");
        library.bind(f.format_set_text_wrap, "format_set_text_wrap");
        library.bind(f.lxw_strerror, "lxw_strerror");
        library.bind(f.workbook_add_format, "workbook_add_format");
        library.bind(f.workbook_add_worksheet, "workbook_add_worksheet");
        library.bind(f.workbook_close, "workbook_close");
        library.bind(f.workbook_new_opt, "workbook_new_opt");
        library.bind(f.worksheet_autofilter, "worksheet_autofilter");
        library.bind(f.worksheet_freeze_panes, "worksheet_freeze_panes");
        library.bind(f.worksheet_set_column, "worksheet_set_column");
        library.bind(f.worksheet_write_boolean, "worksheet_write_boolean");
        library.bind(f.worksheet_write_datetime, "worksheet_write_datetime");
        library.bind(f.worksheet_write_number, "worksheet_write_number");
        library.bind(f.worksheet_write_string, "worksheet_write_string");
        f.error = library.error();
        return f;
    }();
    return functions;
}

// libxlsxwriter's workbook, closed (and its memory freed) also when writing fails.
class Workbook
{
public:
    Workbook(const Xlsx &lib, const QString &file, const QString &scratch) : m_lib(lib)
    {
        // The scratch path's bytes live in a member because options.tmpdir points at them, and
        // check() names the folder from them in its messages.
        m_scratch = QFile::encodeName(scratch);
        lxw_workbook_options options{};
        options.tmpdir = m_scratch.data();
        m_book = m_lib.workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (!m_book)
            throw ModuleError(u"Não foi possível criar a planilha."_s);
        // The heading format is bold, wrapped, top-aligned, with a thin bottom border.
        m_header = m_lib.workbook_add_format(m_book);
        m_lib.format_set_bold(m_header);
        m_lib.format_set_text_wrap(m_header);
        m_lib.format_set_align(m_header, LXW_ALIGN_VERTICAL_TOP);
        m_lib.format_set_bottom(m_header, LXW_BORDER_THIN);
        // Formats are indexed by Style. Text and Auto keep a null slot, which writes with the
        // library's default format.
        m_formats[int(Style::Code)] = numberFormat("0");
        m_formats[int(Style::Count)] = numberFormat("#,##0");
        m_formats[int(Style::Weight)] = numberFormat("#,##0.000");
        m_formats[int(Style::Date)] = numberFormat("dd/mm/yyyy");
        m_formats[int(Style::DateTime)] = numberFormat("dd/mm/yyyy hh:mm:ss");
    }
    ~Workbook()
    {
        // m_book is null after close(). On a path that throws first, the workbook is closed and
        // freed here, and the close's result is dropped.
        if (m_book)
            m_lib.workbook_close(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    void add(const Sheet &sheet)
    {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *ws = m_lib.workbook_add_worksheet(m_book, name.constData());
        if (!ws)
            throw ModuleError(u"Não foi possível criar a folha \"%1\" da planilha."_s.arg(sheet.name));
        const auto columns = lxw_col_t(sheet.columns.size());
        // Each column's width comes from the widest shown length among its cells, each capped at
        // kMostWidth, plus 2 characters of margin, then widened as the heading's wrap requires.
        for (lxw_col_t c = 0; c < columns; ++c) {
            const Column &column = sheet.columns.at(c);
            int contents = 0;
            for (const QVariantList &row : sheet.rows)
                contents = std::max(contents, std::min(shownLength(row.at(c), column.style), int(kMostWidth)));
            check(m_lib.worksheet_set_column(ws, c, c, columnWidth(column.heading, contents + 2), nullptr));
            // Headings fill row 0.
            check(m_lib.worksheet_write_string(ws, 0, c, column.heading.toUtf8().constData(), m_header));
        }
        // Data starts at row 1, under the headings.
        lxw_row_t r = 1;
        for (const QVariantList &row : sheet.rows) {
            for (lxw_col_t c = 0; c < columns; ++c)
                cell(ws, r, c, row.at(c), styleOf(row.at(c), sheet.columns.at(c).style));
            ++r;
        }
        // Row 0 stays in view while scrolling. The filter spans the heading row through the last
        // data row over every column: 3 data rows give rows 0 to 3.
        m_lib.worksheet_freeze_panes(ws, 1, 0);
        check(m_lib.worksheet_autofilter(ws, 0, 0, lxw_row_t(sheet.rows.size()), columns - 1));
    }

    void close()
    {
        // m_book is cleared before the call, so the destructor does not close the workbook again,
        // even when check() throws.
        lxw_workbook *book = std::exchange(m_book, nullptr);
        check(m_lib.workbook_close(book));
    }

    // How many texts were cut to the cell limit.
    int cutTexts() const { return m_cut; }

private:
    lxw_format *numberFormat(const char *pattern)
    {
        lxw_format *f = m_lib.workbook_add_format(m_book);
        m_lib.format_set_num_format(f, pattern);
        return f;
    }

    void check(lxw_error error) const
    {
        if (error == LXW_NO_ERROR)
            return;
        // The library's files are made in the temporary folder: where a full disk shows.
        static const struct
        {
            lxw_error code;
            const char *name;
            const char16_t *text;
        } files[] = {
            {LXW_ERROR_CREATING_XLSX_FILE, "LXW_ERROR_CREATING_XLSX_FILE", u"não foi possível criar o arquivo da planilha"},
            {LXW_ERROR_CREATING_TMPFILE, "LXW_ERROR_CREATING_TMPFILE", u"não foi possível criar um arquivo temporário"},
            {LXW_ERROR_READING_TMPFILE, "LXW_ERROR_READING_TMPFILE", u"não foi possível ler um arquivo temporário"},
            {LXW_ERROR_ZIP_FILE_OPERATION, "LXW_ERROR_ZIP_FILE_OPERATION", u"não foi possível gravar o arquivo compactado"},
            {LXW_ERROR_ZIP_FILE_ADD, "LXW_ERROR_ZIP_FILE_ADD", u"não foi possível gravar o arquivo compactado"},
            {LXW_ERROR_ZIP_CLOSE, "LXW_ERROR_ZIP_CLOSE", u"não foi possível gravar o arquivo compactado"},
        };
        for (const auto &f : files)
            if (f.code == error)
                throw ModuleError(u"Não foi possível montar a planilha na pasta temporária \"%1\": %2 (o disco pode "
                                  u"estar cheio ou sem permissão de gravação) (%3)."_s
                                      .arg(QFileInfo(QString::fromLocal8Bit(m_scratch)).absolutePath(),
                                           QString::fromUtf16(f.text), QLatin1StringView(f.name)));
        throw ModuleError(u"Não foi possível montar a planilha: %1"_s.arg(QString::fromUtf8(m_lib.lxw_strerror(error))));
    }

    void cell(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const QVariant &value, Style style)
    {
        // Null and invalid values leave the cell empty.
        if (!value.isValid() || value.isNull())
            return;
        switch (value.typeId()) {
        case QMetaType::QString: {
            bool cut = false;
            // Text over the cell limit is cut by cellText and counted for cutTexts().
            const QByteArray text = ReportXlsxExport::cellText(value.toString(), &cut).toUtf8();
            m_cut += cut ? 1 : 0;
            check(m_lib.worksheet_write_string(ws, r, c, text.constData(), nullptr));
            return;
        }
        case QMetaType::Bool:
            check(m_lib.worksheet_write_boolean(ws, r, c, value.toBool(), nullptr));
            return;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            // A date is written as midnight of its day. The column's style picks the date or
            // date-time format.
            const QDateTime t = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                    : value.toDateTime();
            lxw_datetime when{t.date().year(), t.date().month(), t.date().day(),
                              t.time().hour(), t.time().minute(), double(t.time().second())};
            check(m_lib.worksheet_write_datetime(ws, r, c, &when, m_formats[int(style)]));
            return;
        }
        default: {
            // A weight as the report shows it: a value the database kept in binary floating
            // point (57.74500000000001) goes in as the three places the report prints. The
            // library writes the double with 16 digits ("557.4450000000001" for 557.445),
            // which reads back as the same double.
            Decimal number = value.value<Decimal>();
            if (style == Style::Weight && number.scale() > 3)
                number = number.rescaled(3);
            check(m_lib.worksheet_write_number(ws, r, c, number.toDouble(), m_formats[int(style)]));
        }
        }
    }

    const Xlsx &m_lib;
    QByteArray m_scratch;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_header = nullptr;
    // One slot per Style value, up to and including Auto.
    lxw_format *m_formats[int(Style::Auto) + 1] = {};
    int m_cut = 0;
};

} // namespace

QString ReportXlsxExport::cellText(const QString &text, bool *cut)
{
    // A text within CellLimit comes back unchanged, and *cut is left as the caller set it.
    if (text.size() <= CellLimit)
        return text;
    *cut = true;
    // Counted in UTF-16 units, never more than the characters: within the limit however a
    // reader counts, and never half a surrogate pair.
    qsizetype keep = CellLimit - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + u'…';
}

int ReportXlsxExport::write(const ReportData &data, const QString &path)
{
    // The library loads with the first workbook. If it cannot load, the export is refused before
    // anything is converted or opened.
    const Xlsx &lib = xlsxLibrary();
    if (!lib.error.isEmpty())
        throw ModuleError(u"Não foi possível gravar a planilha: %1"_s.arg(lib.error));
    const JsonRowMapper parametros(M::parametros(), data.parametros.fields);
    const JsonRowMapper cabecalho(M::cabecalho(), data.relatorio.fields);
    const JsonRowMapper produto(M::produto(), data.relatorio.fields);
    const JsonRowMapper pedido(M::pedido(), data.relatorio.fields);
    std::optional<JsonRowMapper> registro;
    if (!data.produtos.isEmpty())
        registro.emplace(M::registro(), data.registroFields, data.registroForms);
    // Every value is converted before the output is opened, so a mapping or value error leaves the
    // path untouched. The sheets appear in this order: Registros, Pedidos, Parâmetros.
    const QList<Sheet> sheets = {recordSheet(data, produto, registro), orderSheet(data, produto, pedido),
                                 selectionSheet(data, parametros, cabecalho)};

    // Opened first: a refused or unwritable output fails before the workbook is built.
    CheckedSaveFile out(path, u"Não foi possível gravar o arquivo XLSX \"%1\""_s);
    out.open();
    // The scratch folder and its draft are removed when the function returns, whether it succeeds
    // or throws.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ModuleError(u"Não foi possível criar uma pasta temporária para a planilha: %1"_s.arg(scratch.errorString()));
    const QString draft = scratch.filePath(u"relatorio.xlsx"_s);
    int cut = 0;
    {
        // The C locale holds only while the library writes, and it is restored before the draft is
        // read back, also when writing throws.
        const CLocaleScope cLocale;
        Workbook book(lib, draft, scratch.path());
        for (const Sheet &s : sheets)
            book.add(s);
        // Closed explicitly so that a failure to finish the file throws here; the destructor would
        // drop it.
        book.close();
        cut = book.cutTexts();
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly))
        throw ModuleError(u"Não foi possível ler a planilha temporária \"%1\": %2"_s.arg(draft, written.errorString()));
    // The draft is read whole and passed to the checked save file, which replaces the path only at
    // commit().
    const QByteArray bytes = written.readAll();
    // readAll() gives no error of its own, so the file's error state is checked after it.
    if (written.error() != QFileDevice::NoError)
        throw ModuleError(u"Não foi possível ler a planilha temporária \"%1\": %2"_s.arg(draft, written.errorString()));
    out.write(bytes);
    out.commit();
    return cut;
}
