// The layout of the R213 report `ppRelatorio`: landscape A4 page header, one page group
// per product with its heading boxes and column headings, the traceability table as a
// sub-report, and the page footer. All positions in millimetres.
#pragma once

class Report;
class ReportBand;
class ReportDBText;
class ReportGroup;
class ReportLabel;
class ReportLine;
class ReportPipeline;
class ReportSubReport;

struct PreShipmentLayout
{
    // Title of the page header; the handler appends the destination's name.
    static inline const char16_t *const TitlePrefix = u"RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA ";

    // Row separator positions the detail handler switches between, in inches (the
    // engine's unit for these values) and millimetres.
    static constexpr double SeparatorFullLeftIn = 0;
    static constexpr double SeparatorFullWidthIn = 11.1429;   // 283.03 mm
    static constexpr double SeparatorShortLeftIn = 2.2866;    // 58.08 mm
    static constexpr double SeparatorShortWidthIn = 8.8496;   // 224.78 mm

    Report *ppRelatorio = nullptr;
    ReportBand *ppHeaderBand1 = nullptr;
    ReportLabel *ppLabel7 = nullptr;
    ReportGroup *ppGroup1 = nullptr;
    ReportBand *ppGroupHeaderBand1 = nullptr;
    ReportBand *ppDetailBand1 = nullptr;
    ReportSubReport *ppSubReport1 = nullptr;
    Report *ppChildReport1 = nullptr;
    ReportBand *ppDetailBand2 = nullptr;
    ReportDBText *ppDBText14 = nullptr;
    ReportLine *ppLine2 = nullptr;
    ReportBand *ppGroupFooterBand1 = nullptr;
    ReportBand *ppFooterBand1 = nullptr;

    // Builds the whole layout into `report` (a fresh Report): the main report reads
    // `relatorio` (report rows), the sub-report `registros` (traceability records).
    // Neither pipeline is owned. `footerRows` feeds the footer's user field; it defaults
    // to `relatorio`.
    static PreShipmentLayout build(Report &report, ReportPipeline *relatorio, ReportPipeline *registros,
                                   ReportPipeline *footerRows = nullptr);
};
