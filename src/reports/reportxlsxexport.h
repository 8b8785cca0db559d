// The report run as a spreadsheet for the plant's quality staff: one sheet of every
// traceability record with its product's code and description on each row (so one filter
// covers all products), one of the products' orders and totals, and one of the run's
// selection. Cells are typed (numbers with the report's formats, dates as dates), the
// header row is frozen and filtered, and columns are as wide as their contents and headings.
// The file is the same under every locale.
#pragma once

#include <QString>

class ReportData;

class ReportXlsxExport
{
public:
    // Converts every value through the report's mapping lists first (a mapping whose column
    // the data lacks, or a value that does not fit, fails before anything is written),
    // then writes the workbook to `path` as ExportFile writes. A text longer than a cell
    // holds (32,767 characters) is cut to the limit and ends in "…". Returns how many
    // texts were cut.
    static int write(const ReportData &data, const QString &path);

    // Characters a cell holds.
    static constexpr qsizetype CellLimit = 32767;
    // `text` as a cell holds it: cut to CellLimit characters, the last one "…", when longer
    // (`*cut` then set).
    static QString cellText(const QString &text, bool *cut);
};
