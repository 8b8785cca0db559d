// Output file names.
#include "reportengine/reportoutputsettings.h"

#include <QDir>
#include <QStandardPaths>

QString ReportOutputSettings::resolvePath(const QString &fileName)
{
    QString path = fileName;
    const QString token = QStringLiteral("($MyDocuments)");
    // The token matches only at the start, in any letter case, so "($mydocuments)\Report.pdf"
    // becomes the documents folder followed by "\Report.pdf".
    if (path.startsWith(token, Qt::CaseInsensitive))
        path.replace(0, token.size(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Turning backslashes into slashes first lets cleanPath collapse the doubled and "." or ".."
    // parts.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path);
}
