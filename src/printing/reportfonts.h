// Registers the fonts reports use from their font files and maps the report's family
// names (Arial, MS Sans Serif, Verdana, Tahoma) onto them.
#pragma once

#include <QFont>
#include <QString>

class ReportFonts
{
public:
    // Idempotent; a missing font file logs and falls back to the system's sans.
    static void ensureRegistered();
    // The family actually used for a report family name.
    static QString resolveFamily(const QString &family);
    // A font for the family and size, with hinting off so shapes scale linearly.
    static QFont font(const QString &family, double pointSize, bool bold, bool italic);
};
