// System variables: print date and time, page number, page count, "page n of m".
#pragma once

#include "reportengine/reporttext.h"

#include <QList>

class ReportSystemVariable : public ReportText
{
public:
    enum class Kind { PrintDateTime, PrintDate, PrintTime, PageNo, PageCount, PageNoDesc, PageSet };

    // Sized to its text, as "page n of m" has no fixed width: never clipped.
    ReportSystemVariable() { setClipped(false); }

    Type type() const override { return Type::SystemVariable; }
    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    // Date/time pattern for the print date and time kinds.
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format) { m_format = format; }

    // Whether the text needs the page count, so it is filled once layout ends.
    bool needsPageCount() const;

    // Objects left of this text that keep their distance to it: when the widest text of
    // the report outgrows this box on the left (right-aligned "page n of m" with many
    // pages), they move left by that overflow, on every page.
    void addLeftNeighbour(ReportObject *object) { m_leftNeighbours.append(object); }
    const QList<ReportObject *> &leftNeighbours() const { return m_leftNeighbours; }
    // The text for page `page` (1-based) of `count`, printed at `printTime`; a count of 0
    // is not known yet and shows as "?".
    QString textFor(int page, int count, const class QDateTime &printTime) const;
    // With no page known: the print time kinds with the current time, else empty.
    QString text() const override;

private:
    Kind m_kind = Kind::PrintDateTime;
    QString m_format;
    QList<ReportObject *> m_leftNeighbours;
};
