// The column mapping lists of the report's exports.
#include "reports/exportmappings.h"

using namespace Qt::StringLiterals;

namespace {
using K = TDeDadosParaJSON::Kind;
}

// Each list is a function-local static, built on the first call and returned by reference, so
// every caller shares one list. Its order is the order in which JsonRowMapper writes the members.
const TDeDadosParaJSONList &ExportMappings::parametros()
{
    // JsonRowMapper finds these columns among the dataset's fields without regard to letter case.
    // A column the data lacks stops the mapper's construction with a ModuleError before anything
    // is written.
    static const TDeDadosParaJSONList list = {
        {u"CODIGO_EMPRESA"_s, u"codigoEmpresa"_s, K::Integer},
        {u"DATA"_s, u"data"_s, K::Date},
        {u"ID_DESTINO_ABATE"_s, u"idDestinoAbate"_s, K::Integer},
        // Null when the run took every order.
        {u"SEQUENCIAL_PEDIDO"_s, u"sequencialPedido"_s, K::Integer},
    };
    return list;
}

const TDeDadosParaJSONList &ExportMappings::cabecalho()
{
    // Every heading field is String. JsonRowMapper::convert writes any value that is not a byte
    // array as its plain text, so a number or date column here still comes out as text.
    static const TDeDadosParaJSONList list = {
        {u"ESTABELECIMENTO"_s, u"estabelecimento"_s, K::String},
        {u"LOCALIZACAO"_s, u"localizacao"_s, K::String},
        {u"SIF"_s, u"sif"_s, K::String},
        {u"DESCRICAO_DESTINO"_s, u"descricaoDestino"_s, K::String},
        {u"USUARIO"_s, u"usuario"_s, K::String},
    };
    return list;
}

const TDeDadosParaJSONList &ExportMappings::produto()
{
    // PESO_TOTAL as Numeric keeps whatever scale the value has. QUANTIDADE_CAIXA_TOTAL as Integer
    // must convert exactly to scale 0, so 12.5 fails rather than rounding.
    static const TDeDadosParaJSONList list = {
        {u"SEQUENCIAL_PRODUTO"_s, u"sequencialProduto"_s, K::Integer},
        {u"CODIGO_PRODUTO"_s, u"codigoProduto"_s, K::Integer},
        {u"DESCRICAO_PRODUTO"_s, u"descricaoProduto"_s, K::String},
        {u"QUANTIDADE_CAIXA_TOTAL"_s, u"quantidadeCaixaTotal"_s, K::Integer},
        {u"PESO_TOTAL"_s, u"pesoTotal"_s, K::Numeric},
    };
    return list;
}

const TDeDadosParaJSONList &ExportMappings::pedido()
{
    // SEQUENCIAL_PEDIDO maps to the same field name as in parametros().
    static const TDeDadosParaJSONList list = {
        {u"SEQUENCIAL_PEDIDO"_s, u"sequencialPedido"_s, K::Integer},
        {u"QUANTIDADE_CAIXA"_s, u"quantidadeCaixa"_s, K::Integer},
        {u"PESO"_s, u"peso"_s, K::Numeric},
    };
    return list;
}

// Through JsonRowMapper::convert, a "-" in an Integer, Numeric or Date column becomes null only
// when the forms' noValue is "-". Otherwise it fails as not a number or date. Date texts must be
// ISO 8601 or match the forms' dateFormat.
const TDeDadosParaJSONList &ExportMappings::registro()
{
    // The database hands volumes, weight, counts and the production date over as the
    // finished texts the report prints ("-" for none); they are read back as data.
    static const TDeDadosParaJSONList list = {
        {u"TIPO_RELATORIO"_s, u"tipoRelatorio"_s, K::Integer},
        {u"DESCRICAO_TIPO"_s, u"descricaoTipo"_s, K::String},
        {u"REVISAO_REGISTRO"_s, u"revisaoRegistro"_s, K::Date},
        {u"CODIGO_RASTREABILIDADE"_s, u"codigoRastreabilidade"_s, K::String},
        {u"DATA_PRODUCAO"_s, u"dataProducao"_s, K::Date},
        {u"VOLUMES"_s, u"volumes"_s, K::Integer},
        {u"PESO_LIQUIDO"_s, u"pesoLiquido"_s, K::Numeric},
        {u"HABILITADO"_s, u"habilitado"_s, K::Integer},
        {u"NAO_HABILITADO"_s, u"naoHabilitado"_s, K::Integer},
    };
    return list;
}
