// Report fonts come from font files, so layout, screen and PDF use the same outlines.
#include "printing/reportfonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcReportFonts, "preembarque.printing.fonts")

namespace {
// Holds the family named by the first font file that reports one. It is empty until
// ensureRegistered runs, and afterwards holds the system general font's family if no file gave a
// name.
QString &sansFamily()
{
    static QString family;
    return family;
}
}

void ReportFonts::ensureRegistered()
{
    // The flag is set before any work, so a second call returns at once even when every file
    // failed to load.
    static bool done = false;
    if (done)
        return;
    done = true;

    const QString dir = QStringLiteral("/usr/share/fonts/truetype/liberation/");
    const QStringList files = {QStringLiteral("LiberationSans-Regular.ttf"), QStringLiteral("LiberationSans-Bold.ttf"),
                               QStringLiteral("LiberationSans-Italic.ttf"), QStringLiteral("LiberationSans-BoldItalic.ttf")};
    for (const QString &file : files) {
        // A negative id means the file could not be added; the loop moves on to the remaining
        // files.
        const int id = QFontDatabase::addApplicationFont(dir + file);
        if (id < 0) {
            qCWarning(lcReportFonts) << "cannot load font file" << dir + file;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (sansFamily().isEmpty() && !families.isEmpty())
            sansFamily() = families.first();
    }
    if (sansFamily().isEmpty()) {
        sansFamily() = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        qCWarning(lcReportFonts) << "report fonts fall back to" << sansFamily();
    }
}

QString ReportFonts::resolveFamily(const QString &family)
{
    ensureRegistered();
    // Names are compared in lower case, so "Arial" and "ARIAL" both map to the registered family;
    // any other non-empty name passes through unchanged.
    static const QStringList sansNames = {QStringLiteral("arial"), QStringLiteral("ms sans serif"),
                                          QStringLiteral("verdana"), QStringLiteral("tahoma"),
                                          QStringLiteral("helvetica"), QStringLiteral("liberation sans")};
    if (family.isEmpty() || sansNames.contains(family.toLower()))
        return sansFamily();
    return family;
}

QFont ReportFonts::font(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont f(resolveFamily(family));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    // With hinting off, glyphs are not snapped to device pixels, so the widths layout measured
    // keep their proportion on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
