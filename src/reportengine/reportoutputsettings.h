// Where and how a report goes besides the screen: archive and file output, PDF options,
// outline, search, the no-data behaviour and the print dialog.
// The defaults below are the report's settings, set nowhere else. Only the file names, the
// outline, the no-data behaviour and the print dialog drive output today; the rest is carried
// for a device that reads it.
#pragma once

#include <QString>

struct ReportOutputSettings
{
    enum class NoData { BlankPage, NoPages };

    bool allowPrintToArchive = true;
    QString archiveFileName = QStringLiteral("($MyDocuments)\\ReportArchive.raf");
    bool allowPrintToFile = true;
    QString fileFormat = QStringLiteral("PDF");
    QString textFileName = QStringLiteral("($MyDocuments)\\Report.pdf");
    bool openFileAfterWriting = false;
    QString emailFormat = QStringLiteral("PDF");

    bool pdfEmbedFonts = true;
    bool pdfSubsetFonts = true;
    bool pdfEncrypt = false;
    int pdfImageCompression = 25;

    QString richTextFontName = QStringLiteral("Arial");
    int richTextFontSize = 10;

    bool outlineEnabled = true;
    bool outlineVisible = true;
    bool thumbnailsEnabled = true;
    bool thumbnailsVisible = true;
    int thumbnailDeadSpace = 30;
    bool textSearchEnabled = true;
    QString defaultSearchText = QStringLiteral("<FindText>");
    QString language = QStringLiteral("Default");
    NoData noData = NoData::BlankPage;
    bool showPrintDialog = true;

    // `fileName` with "($MyDocuments)" replaced by the user's documents folder and
    // backslashes turned into the platform's separators.
    static QString resolvePath(const QString &fileName);
};
