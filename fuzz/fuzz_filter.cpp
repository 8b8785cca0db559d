// Dataset filter expressions as a user types them: any text parses against fields of every
// type or is refused with ModuleError; a parsed filter is evaluated on a few rows.
#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/decimal.h"
#include "data/field.h"
#include "data/filterexpression.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Seven fields, one per column type, and two rows: one holding a value in every column, one
// holding only nulls. It is built once and shared by every input.
struct Fixture
{
    // owned keeps the Field objects alive; fields passes the same objects, as plain pointers, to
    // the parser.
    std::vector<std::unique_ptr<Field>> owned;
    QList<Field *> fields;
    QList<QList<QVariant>> rows;

    Fixture()
    {
        const std::pair<const char *, QMetaType> columns[] = {
            {"CODIGO", QMetaType::fromType<qint32>()},   {"NOME", QMetaType::fromType<QString>()},
            {"PRECO", QMetaType::fromType<Decimal>()},   {"PESO", QMetaType::fromType<double>()},
            {"DATA", QMetaType::fromType<QDateTime>()},  {"TIPO", QMetaType::fromType<qint8>()},
            {"TOTAL", QMetaType::fromType<qint64>()},
        };
        // Each field's index is its position in a row, so row values are listed in the same order
        // as columns.
        int index = 0;
        for (const auto &[name, type] : columns) {
            owned.push_back(std::make_unique<Field>(nullptr, index++, QString::fromLatin1(name), type, false));
            fields.append(owned.back().get());
        }
        rows.append({QVariant::fromValue(qint32(1)), QVariant(QStringLiteral("Alcatra")),
                     QVariant::fromValue(Decimal::parse(u"30.5")), QVariant(12.345),
                     QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QVariant::fromValue(qint8(3)),
                     QVariant::fromValue(qint64(-9))});
        // QVariant(f->type()) is a null value of the field's own type, so the second row has a
        // typed null in every column.
        QList<QVariant> nulls;
        for (Field *f : fields)
            nulls.append(QVariant(f->type()));
        rows.append(nulls);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture fixture;
    // The Brazilian format settings are set once per process, before the first parse.
    static const bool brazilian = [] {
        FormatSettings::current() = FormatSettings::brazilian();
        return true;
    }();
    (void)brazilian;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const std::unique_ptr<FilterExpression> filter = FilterExpression::parse(text, fixture.fields);
        // parse can return null without throwing; only a non-null filter is evaluated.
        if (filter) {
            for (const QList<QVariant> &row : fixture.rows)
                (void)filter->matches(row);
        }
    } catch (const ModuleError &) {
        // A clear refusal is the expected outcome for most texts.
    }
    return 0;
}
