// Registers the fonts reports use from their font files, found through fontconfig, and maps
// the report's family names (Arial, MS Sans Serif, Verdana, Tahoma) onto them.
#pragma once

#include <QFont>
#include <QString>

class ReportFonts
{
public:
    // Registers, once, the faces of a real Arial or else of its metric stand-ins
    // Liberation Sans and DejaVu Sans. Throws ModuleError naming them when none is installed.
    static void ensureRegistered();
    // The family actually used for a report family name.
    static QString resolveFamily(const QString &family);
    // A font for the family and size, with hinting off so shapes scale linearly.
    static QFont font(const QString &family, double pointSize, bool bold, bool italic);
};
