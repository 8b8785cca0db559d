// Writing the run's data through the mapping lists.
#include "reports/reportjsonexport.h"

#include "reportengine/checkedsavefile.h"
#include "reports/exportmappings.h"
#include "reports/jsonrowmapper.h"
#include "reports/jsonwriter.h"
#include "reports/reportdata.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {
using M = ExportMappings;
}

QByteArray ReportJsonExport::build(const ReportData &data)
{
    // Every list is checked against its columns before the first value is converted.
    const JsonRowMapper parametros(M::parametros(), data.parametros.fields);
    const JsonRowMapper cabecalho(M::cabecalho(), data.relatorio.fields);
    const JsonRowMapper produto(M::produto(), data.relatorio.fields);
    const JsonRowMapper pedido(M::pedido(), data.relatorio.fields);
    // The record mapper is built only when there is a product. With none, registroFields is empty,
    // there is no record to write, and no record column is checked.
    std::optional<JsonRowMapper> registro;
    if (!data.produtos.isEmpty())
        registro.emplace(M::registro(), data.registroFields, data.registroForms);

    JsonWriter out;
    out.beginObject();
    out.key(u"relatorio");
    out.string(u"R213 - Relatório Controle Pré Embarque");
    out.key(u"versao");
    // token writes the version as a bare JSON number, not a quoted string.
    out.token(QByteArray::number(SchemaVersion));
    out.key(u"emissao");
    out.string(data.emissao.toString(u"yyyy-MM-ddTHH:mm:ss"_s));
    out.key(u"parametros");
    parametros.write(out, data.parametros.rows.value(0));
    out.key(u"cabecalho");
    // With no report row there is no source for the heading, so it is written as null rather than
    // as an object of nulls.
    if (data.relatorio.rows.isEmpty())
        out.null();
    else
        cabecalho.write(out, data.relatorio.rows.first());
    out.key(u"produtos");
    out.beginArray();
    for (const ReportData::Produto &p : data.produtos) {
        out.beginObject();
        // The product's own fields go straight into this object, beside pedidos and registros.
        // They are taken from the product's first report row.
        produto.writeMembers(out, data.relatorio.rows.at(p.linhas.first()));
        out.key(u"pedidos");
        out.beginArray();
        // One pedido object per report row of the product, in report order.
        for (const int r : p.linhas)
            pedido.write(out, data.relatorio.rows.at(r));
        out.endArray();
        out.key(u"registros");
        out.beginArray();
        // registro is always set here, because this loop only runs when produtos is non-empty.
        for (const QVariantList &row : p.registros.rows)
            registro->write(out, row);
        out.endArray();
        out.endObject();
    }
    out.endArray();
    out.endObject();
    return out.take();
}

void ReportJsonExport::write(const ReportData &data, const QString &path)
{
    CheckedSaveFile::save(path, u"Não foi possível gravar o arquivo JSON \"%1\""_s, build(data));
}
