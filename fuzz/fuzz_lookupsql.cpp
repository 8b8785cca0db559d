// A host's lookup query and the values of its :name parameters. The input's parts are
// separated by zero bytes: the query first, then one value per parameter in order, each a
// letter giving its type (s text, i integer, m small integer, f float, d decimal as text,
// D date as text, T timestamp as text, n null text; anything else leaves it unset) and the
// value's text; a parameter whose name is no identifier gets none. The parameters come
// from the query as the lookup derives them, the grid captions as the caption scan reads
// them. Substituting values never moves anything of a text value outside a string literal
// nor makes a parameter of it; numbers are written as whole numbers.
#include "common/moduleerror.h"
#include "data/sqltext.h"
#include "search/lookupparameters.h"
#include "search/tf_pesquisaglobal_kv.h"
#include "sqlsegments.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The module's own code gives values to a lookup's parameters, a few per query, by names
// it knows: plain identifiers.
constexpr qsizetype MaxValues = 16;

bool isIdentifier(const QString &name)
{
    return !name.isEmpty()
           && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

void setValue(LookupParam &param, const QString &part)
{
    if (part.isEmpty())
        return;
    const QString text = part.mid(1);
    switch (part.at(0).unicode()) {
    case 's': param.setAsString(text); break;
    case 'i': param.setAsInteger(text.toLongLong()); break;
    case 'm': param.setAsSmallInt(text.toInt()); break;
    case 'f': param.setAsFloat(text.toDouble()); break;
    case 'd': param.setAsDecimal(text); break;
    case 'D': param.setValue(text, LookupParam::Date); break;
    case 'T': param.setValue(text, LookupParam::Timestamp); break;
    case 'n': param.setValue(QVariant(), LookupParam::Text); break;
    default: break;
    }
}

// The same segments but for the contents of string literals.
bool sameOutsideLiterals(const QString &a, const QString &b)
{
    const QList<SqlSegment> x = sqlSegments(a);
    const QList<SqlSegment> y = sqlSegments(b);
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x[i].kind != y[i].kind || x[i].closed != y[i].closed)
            return false;
        if (x[i].kind != SqlSegment::Literal && x[i].text != y[i].text)
            return false;
    }
    return true;
}

void checkNumberText(const LookupParam &param)
{
    static const QRegularExpression code(u"^(NULL|[0-9]+|\\(-[0-9]+\\))$"_s);
    static const QRegularExpression inLiteral(u"^(-?[0-9]+)?$"_s);
    try {
        require(code.match(param.sqlText()).hasMatch());
        require(inLiteral.match(param.literalText()).hasMatch());
    } catch (const ModuleError &) {
        // A value that is no number of its type is refused.
    }
}

void checkCaptions(const QString &sql)
{
    QStringList captions;
    QString select;
    TF_PesquisaGlobal_kv::ScanCaptions(sql, captions, select);
    for (const QString &caption : std::as_const(captions))
        require(sql.contains(u'"' + caption + u'"'));
    require(select.size() <= sql.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    const QString sql = QString::fromUtf8(parts.first());

    checkCaptions(sql);

    LookupParameters params = LookupParameters::derive(sql);
    // One parameter per colon outside the names before it.
    qsizetype colons = params.count();
    for (qsizetype i = 0; i < params.count(); ++i) {
        const QString &name = params[i].name();
        colons += name.count(u':');
        require(!name.contains(u')') && !name.contains(u','));
        require(std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSpace(); }));
    }
    require(colons == sql.count(u':'));

    LookupParameters placeholders = params;
    for (qsizetype i = 0; i < std::min({params.count(), parts.size() - 1, MaxValues}); ++i) {
        if (!isIdentifier(params[i].name()))
            continue;
        setValue(params[i], QString::fromUtf8(parts.at(i + 1)));
        placeholders[i] = params[i];
        // Any text in place of a text value: only the literals' contents may differ.
        if (params[i].dataType() == LookupParam::Text && !params[i].value().isNull())
            placeholders[i].setAsString(u"x"_s);
        else if (params[i].dataType() != LookupParam::Text && params[i].dataType() != LookupParam::Unknown)
            checkNumberText(params[i]);
    }

    QString substituted;
    try {
        substituted = params.substitute(sql);
    } catch (const ModuleError &) {
        return 0;
    }
    const QString withPlaceholders = placeholders.substitute(sql);
    require(sameOutsideLiterals(substituted, withPlaceholders));
    // Nor does a text value give the engine a parameter to bind.
    require(SqlText::parse(substituted).names == SqlText::parse(withPlaceholders).names);
    return 0;
}
