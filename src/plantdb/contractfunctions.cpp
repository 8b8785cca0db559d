// SQLite functions of a plant session: role, national-language settings, company,
// permissions, traceability code, and the Oracle built-ins the report statements use.
#include "plantdb/contractfunctions.h"

#include "common/moduleerror.h"
#include "plantdb/passwordhash.h"
#include "plantdb/sessionstate.h"
#include "plantdb/sqlitestatement.h"

#include <QDateTime>
#include <QStringList>
#include <sqlite3.h>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace plantdb {

namespace {

constexpr const char *kRoleName = "KERVA_USER";

SessionState &stateOf(sqlite3_context *ctx)
{
    return **static_cast<std::shared_ptr<SessionState> *>(sqlite3_user_data(ctx));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

QString valueText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// Oracle refuses the plant's packages to a session without the role.
bool requireRole(sqlite3_context *ctx)
{
    if (stateOf(ctx).roleEnabled)
        return true;
    resultError(ctx, u"ORA-01031: insufficient privileges"_s);
    return false;
}

bool isNumeric(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The numeric type of a value after Oracle-like implicit conversion of text; 0 if none.
int numericType(sqlite3_value *v)
{
    const int t = sqlite3_value_numeric_type(v);
    return isNumeric(t) ? t : 0;
}

// Text of a value as Oracle's implicit conversion to character writes it.
QString implicitText(sqlite3_value *v, const NlsSettings &nls)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return OracleFormat::numberText(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return OracleFormat::numberText(sqlite3_value_double(v), nls);
    default:
        return valueText(v);
    }
}

void kervaSetRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    SessionState &state = stateOf(ctx);
    const QString refused = u"ORA-01979: missing or invalid password for role '"_s
                            + QLatin1StringView(kRoleName) + u"'"_s;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        resultError(ctx, refused);
        return;
    }
    try {
        SqliteStatement q(sqlite3_context_db_handle(ctx),
                          "SELECT sal, iteracoes, hash FROM main.kerva_papel WHERE nome = ?1");
        q.bind(1, QString::fromLatin1(kRoleName));
        PasswordHash stored;
        if (q.step()) {
            stored.salt = q.blob(0);
            stored.iterations = q.int64(1);
            stored.hash = q.blob(2);
        }
        if (!stored.matches(valueText(argv[0]), u"do papel "_s + QLatin1StringView(kRoleName))) {
            resultError(ctx, refused);
            return;
        }
    } catch (const ModuleError &e) {
        resultError(ctx, e.message());
        return;
    }
    state.roleEnabled = true;
    sqlite3_result_null(ctx);
}

void kervaSetNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (!requireRole(ctx))
        return;
    stateOf(ctx).nls = NlsSettings::plant();
    sqlite3_result_null(ctx);
}

void kervaSetEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!requireRole(ctx))
        return;
    SessionState &state = stateOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        state.empresa.reset();
    } else if (numericType(argv[0]) == SQLITE_INTEGER) {
        state.empresa = sqlite3_value_int64(argv[0]);
    } else if (numericType(argv[0]) == SQLITE_FLOAT) {
        const double value = sqlite3_value_double(argv[0]);
        // Beyond 64 bits a whole number has no value at all.
        if (!(std::fabs(value) < 9.2e18)) {
            resultError(ctx, u"ORA-01426: numeric overflow"_s);
            return;
        }
        state.empresa = qint64(std::llround(value));
    } else {
        resultError(ctx, u"ORA-01722: invalid number"_s);
        return;
    }
    sqlite3_result_null(ctx);
}

void kervaGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (!requireRole(ctx))
        return;
    const SessionState &state = stateOf(ctx);
    if (state.empresa)
        sqlite3_result_int64(ctx, *state.empresa);
    else
        sqlite3_result_null(ctx);
}

void kervaPermissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!requireRole(ctx))
        return;
    if (!numericType(argv[0])) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    try {
        SqliteStatement q(sqlite3_context_db_handle(ctx),
                          "SELECT 1 FROM main.kerva_permissao_empresa"
                          " WHERE usuario = ?1 AND codigo_empresa = ?2");
        q.bind(1, stateOf(ctx).user);
        q.bind(2, sqlite3_value_double(argv[0]));
        sqlite3_result_int(ctx, q.step() ? 1 : 0);
    } catch (const ModuleError &e) {
        resultError(ctx, e.message());
    }
}

void formataCodRastreabilidade(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!requireRole(ctx))
        return;
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const auto date = OracleFormat::parseDateText(valueText(argv[2]));
    if (!numericType(argv[0]) || !date) {
        resultError(ctx, u"ORA-01722: invalid number"_s);
        return;
    }
    const qint64 empresa = std::llround(sqlite3_value_double(argv[0]));
    resultText(ctx, ContractFunctions::traceabilityCode(
                        empresa, implicitText(argv[1], NlsSettings::oracleDefaults()),
                        date->date()));
}

void kervaUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, stateOf(ctx).user);
}

// A stored text as a message quotes it, cut short when it is long.
QString quoted(const QString &text)
{
    constexpr qsizetype kShown = 60;
    return u"'"_s + (text.size() > kShown ? text.left(kShown) + u"…"_s : text) + u"'"_s;
}

// How a stored value reads in a message: its text quoted, a number as a number.
QString shownValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return u"nulo"_s;
    case SQLITE_INTEGER:
        return u"o número "_s + QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return u"o número "_s + QString::number(sqlite3_value_double(v), 'g', 15);
    case SQLITE_TEXT:
        return u"o texto "_s + quoted(valueText(v));
    default:
        return sqlite3_value_bytes(v) == 1 ? u"um valor binário de 1 byte"_s
                                           : u"um valor binário de %1 bytes"_s.arg(sqlite3_value_bytes(v));
    }
}

// A key as it reads after the key column's name.
QString shownKey(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return u"nulo"_s;
    case SQLITE_TEXT:
        return quoted(valueText(v));
    case SQLITE_BLOB:
        return shownValue(v);
    default:
        return implicitText(v, NlsSettings::oracleDefaults());
    }
}

// The message for a stored value that does not fit the declared type of its column
// `qualified` ("kerva_ven.item_pedido_lote.peso", as the plant names it), in the row whose
// primary key is `key`; a NULL key (a statement that grouped its rows) names a row that
// holds the value. The declared type and the key's name come from the schema.
QString invalidValueMessage(sqlite3 *db, const QString &qualified, sqlite3_value *key,
                            sqlite3_value *value)
{
    const QStringList parts = qualified.split(u'.');
    const QString table = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    const QString column = parts.constLast();
    const QByteArray tableUtf8 = table.toUtf8();
    const QByteArray columnUtf8 = column.toUtf8();
    const char *declared = nullptr;
    if (sqlite3_table_column_metadata(db, "main", tableUtf8.constData(), columnUtf8.constData(),
                                      &declared, nullptr, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        declared = nullptr;
    const QString type = QString::fromUtf8(declared ? declared : "").toUpper();
    QString keyName = u"ROWID"_s;
    QString keyText = shownKey(key);
    try {
        SqliteStatement pk(db, "SELECT name FROM pragma_table_info(?1, 'main') WHERE pk = 1");
        pk.bind(1, table);
        if (pk.step())
            keyName = pk.text(0);
        if (sqlite3_value_type(key) == SQLITE_NULL && declared) {
            // Names are the schema's own, checked above, so they may be quoted into the text.
            const QByteArray sql = "SELECT \"" + keyName.toUtf8() + "\" FROM main.\"" + tableUtf8
                                   + "\" WHERE \"" + columnUtf8 + "\" IS ?1 LIMIT 1";
            SqliteStatement row(db, sql.constData());
            sqlite3_bind_value(row.handle(), 1, value);
            if (row.step())
                keyText = shownKey(sqlite3_column_value(row.handle(), 0));
        }
    } catch (const ModuleError &) {
        // The message names the row as well as it can then.
    }
    const int storage = sqlite3_value_type(value);
    QString why;
    if (type == u"DATE" || type.startsWith(u"TIMESTAMP"))
        why = u"que não é uma data"_s;
    else if (type.contains(u"CHAR") || type.contains(u"CLOB") || type.contains(u"TEXT"))
        why = u"que não é um texto"_s;
    else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        why = u"que não cabe em "_s + type;
    else
        why = u"que não é um número"_s;
    return u"Valor inválido no banco da planta: a coluna %1 (%2) da tabela %3 tem %4, %5, na "
           "linha de %6 %7."_s
        .arg(column.toUpper(), type, parts.mid(0, parts.size() - 1).join(u'.').toUpper(),
             shownValue(value), why, keyName.toUpper(), keyText);
}

// kerva_tipo_invalido(coluna, chave, valor): fails the statement with the message above;
// the report's statements call it for a value that does not fit its column.
void kervaTipoInvalido(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultError(ctx, invalidValueMessage(sqlite3_context_db_handle(ctx), valueText(argv[0]),
                                         argv[1], argv[2]));
}

// Whether `n` bytes at `s` are decimal digits; their value in `out`.
bool digitsAt(const unsigned char *s, int n, int &out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// kerva_data(valor, coluna, chave): a stored date as the one form dates compare in,
// 'YYYY-MM-DD HH:MM:SS' (a date alone, 'YYYY-MM-DD', is midnight, as Oracle's DATE has
// it; 'T' may stand for the blank); NULL for NULL; anything else fails the statement
// naming the column and the row.
void kervaData(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_TEXT) {
        const unsigned char *s = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        const bool dateOk = (n == 10 || n == 19) && digitsAt(s, 4, y) && s[4] == '-'
                            && digitsAt(s + 5, 2, mo) && s[7] == '-' && digitsAt(s + 8, 2, d)
                            && QDate::isValid(y, mo, d) && y >= 1;
        const bool timeOk = n == 10
                            || (n == 19 && (s[10] == ' ' || s[10] == 'T') && digitsAt(s + 11, 2, h)
                                && s[13] == ':' && digitsAt(s + 14, 2, mi) && s[16] == ':'
                                && digitsAt(s + 17, 2, se) && h < 24 && mi < 60 && se < 60);
        if (dateOk && timeOk) {
            if (n == 19 && s[10] == ' ') {
                sqlite3_result_value(ctx, v);
                return;
            }
            char canonical[20];
            std::memcpy(canonical, s, 10);
            std::memcpy(canonical + 10, n == 19 ? reinterpret_cast<const char *>(s) + 10 : " 00:00:00", 9);
            canonical[10] = ' ';
            sqlite3_result_text(ctx, canonical, 19, SQLITE_TRANSIENT);
            return;
        }
    }
    resultError(ctx, invalidValueMessage(sqlite3_context_db_handle(ctx), valueText(argv[1]),
                                         argv[2], v));
}

void kervaSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, OracleFormat::dateText(QDateTime::currentDateTime()));
}

void nvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// Oracle compares every search with the expression in the type of the first search.
void decode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, u"ORA-00938: not enough arguments for function"_s);
        return;
    }
    const NlsSettings &nls = stateOf(ctx).nls;
    const bool numericMode = isNumeric(sqlite3_value_type(argv[1]));
    sqlite3_value *expr = argv[0];
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    if (numericMode && !exprNull && !numericType(expr)) {
        resultError(ctx, u"ORA-01722: invalid number"_s);
        return;
    }
    const QString exprText = numericMode || exprNull ? QString() : implicitText(expr, nls);
    for (int i = 1; i + 1 < argc; i += 2) {
        sqlite3_value *search = argv[i];
        const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
        bool match = false;
        if (exprNull || searchNull) {
            match = exprNull && searchNull;
        } else if (numericMode) {
            const int st = numericType(search);
            if (!st) {
                resultError(ctx, u"ORA-01722: invalid number"_s);
                return;
            }
            const int et = numericType(expr);
            match = et == SQLITE_INTEGER && st == SQLITE_INTEGER
                        ? sqlite3_value_int64(expr) == sqlite3_value_int64(search)
                        : sqlite3_value_double(expr) == sqlite3_value_double(search);
        } else {
            match = exprText == implicitText(search, nls);
        }
        if (match) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void toChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const NlsSettings &nls = stateOf(ctx).nls;
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_TEXT) {
        if (const auto date = OracleFormat::parseDateText(valueText(v))) {
            const QString model = argc == 2 ? valueText(argv[1]) : nls.dateFormat;
            if (const auto text = OracleFormat::dateWithModel(*date, model))
                resultText(ctx, *text);
            else
                resultError(ctx, u"ORA-01821: date format not recognized"_s);
            return;
        }
        if (argc == 1) {
            sqlite3_result_value(ctx, v);
            return;
        }
    }
    if (argc == 1) {
        resultText(ctx, implicitText(v, nls));
        return;
    }
    const int nt = numericType(v);
    if (!nt) {
        resultError(ctx, u"ORA-01722: invalid number"_s);
        return;
    }
    const QString model = valueText(argv[1]);
    const auto text = nt == SQLITE_INTEGER
                          ? OracleFormat::numberWithModel(sqlite3_value_int64(v), model, nls)
                          : OracleFormat::numberWithModel(sqlite3_value_double(v), model, nls);
    if (text)
        resultText(ctx, *text);
    else
        resultError(ctx, u"ORA-01481: invalid number format model"_s);
}

// Oracle's UPPER and LOWER fold every letter, accented ones included, where SQLite's
// built-ins fold only ASCII; and Oracle holds an empty text as NULL, so an empty result
// is NULL too. Numbers are converted as Oracle's implicit conversion writes them.
void foldCase(sqlite3_context *ctx, sqlite3_value *v, bool upper)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_TEXT) {
        // Plain ASCII folds byte by byte: a search runs this once per row.
        const auto *bytes = sqlite3_value_text(v);
        const int size = sqlite3_value_bytes(v);
        if (size == 0) {
            sqlite3_result_null(ctx);
            return;
        }
        QByteArray folded(reinterpret_cast<const char *>(bytes), size);
        bool ascii = true;
        for (char &c : folded) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
            if (upper && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        if (ascii) {
            sqlite3_result_text(ctx, folded.constData(), size, SQLITE_TRANSIENT);
            return;
        }
    }
    const QString text = implicitText(v, stateOf(ctx).nls);
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, upper ? text.toUpper() : text.toLower());
}

void upper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    foldCase(ctx, argv[0], true);
}

void lower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    foldCase(ctx, argv[0], false);
}

void destroyState(void *p)
{
    delete static_cast<std::shared_ptr<SessionState> *>(p);
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Registration
{
    const char *name;
    int argc;
    Function fn;
};

} // namespace

void ContractFunctions::install(sqlite3 *db, const std::shared_ptr<SessionState> &state)
{
    static const Registration functions[] = {
        {"kerva_set_role", 1, kervaSetRole},
        {"kerva_set_nls_parameters", 0, kervaSetNlsParameters},
        {"kerva_set_empresa", 1, kervaSetEmpresa},
        {"kerva_get_empresa", 0, kervaGetEmpresa},
        {"kerva_permissao_empresa", 1, kervaPermissaoEmpresa},
        {"formata_cod_rastreabilidade", 3, formataCodRastreabilidade},
        {"kerva_user", 0, kervaUser},
        {"kerva_sysdate", 0, kervaSysdate},
        {"kerva_data", 3, kervaData},
        {"kerva_tipo_invalido", 3, kervaTipoInvalido},
        {"nvl", 2, nvl},
        {"decode", -1, decode},
        {"to_char", 1, toChar},
        {"to_char", 2, toChar},
        {"upper", 1, upper},
        {"lower", 1, lower},
    };
    for (const Registration &r : functions) {
        auto *ref = new std::shared_ptr<SessionState>(state);
        // SQLite calls destroyState itself, also when registration fails.
        if (sqlite3_create_function_v2(db, r.name, r.argc, SQLITE_UTF8, ref, r.fn, nullptr,
                                       nullptr, destroyState)
            != SQLITE_OK)
            throw ModuleError(sqliteMessage(db));
    }
    // Oracle's LIKE tells letter case apart; SQLite's folds ASCII letters by default.
    if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ModuleError(sqliteMessage(db));
}

QString ContractFunctions::traceabilityCode(qint64 empresa, const QString &sif, QDate slaughterDate)
{
    return QString::number(empresa).rightJustified(3, QLatin1Char('0')) + QLatin1Char('-') + sif
           + QLatin1Char('-') + slaughterDate.toString(u"yyMMdd"_s);
}

} // namespace plantdb
