// Reading the session's number and date texts.
#include "reports/sessiontextforms.h"

#include "data/connection.h"
#include "data/dialect.h"
#include "data/query.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Replaces the first `sample` in `text` by `token`; false when it is not there.
bool replaceOnce(QString &text, const QString &sample, const QString &token)
{
    const qsizetype at = text.indexOf(sample);
    if (at < 0)
        return false;
    text.replace(at, sample.size(), token);
    return true;
}

QString dateFormatOf(const QString &sample)
{
    const QDate d = SessionTextForms::sampleDate();
    // Placeholders first, so digits of one part are never read as another's.
    QString pattern = sample;
    if (!replaceOnce(pattern, QString::number(d.year()), u"\x01"_s)
        && !replaceOnce(pattern, QString::number(d.year() % 100), u"\x02"_s))
        return {};
    if (!replaceOnce(pattern, QString::number(d.day()), u"\x03"_s)
        || !replaceOnce(pattern, QString::number(d.month()), u"\x04"_s))
        return {};
    QString format;
    for (const QChar c : std::as_const(pattern)) {
        switch (c.unicode()) {
        case 1: format += u"yyyy"_s; break;
        case 2: format += u"yy"_s; break;
        case 3: format += u"dd"_s; break;
        case 4: format += u"MM"_s; break;
        default:
            // Month names, times or other letters are not read back.
            if (c.isLetterOrNumber() || c == u'\'')
                return {};
            format += c;
        }
    }
    return d.toString(format) == sample ? format : QString();
}

} // namespace

JsonRowMapper::TextForms SessionTextForms::read(Connection &connection)
{
    Query q(&connection);
    q.setSql(Dialect::statement(connection, u"reports/q_formatos"));
    q.open();
    JsonRowMapper::TextForms forms = fromSamples(q.value(u"NUMERO"_s).toString(), q.value(u"DATA"_s).toString());
    q.close();
    return forms;
}

JsonRowMapper::TextForms SessionTextForms::fromSamples(const QString &number, const QString &date)
{
    JsonRowMapper::TextForms forms;
    forms.noValue = u"-"_s;
    // "1.234,5": the group character after the first digit, the decimal one before the last.
    if (number.size() == 7 && number.at(0) == u'1' && number.mid(2, 3) == u"234"_s && number.at(6) == u'5'
        && number.at(1) != number.at(5) && !number.at(1).isDigit() && !number.at(5).isDigit()) {
        forms.groupSeparator = number.at(1);
        forms.decimalSeparator = number.at(5);
    }
    forms.dateFormat = dateFormatOf(date.trimmed());
    return forms;
}
