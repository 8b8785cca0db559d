// Report fonts come from font files, so layout, screen and PDF use the same outlines. The
// files are found through fontconfig by family: a real Arial, else its metric stand-ins.
#include "reportengine/reportfonts.h"

#include "common/moduleerror.h"

#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStringList>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

// Notices (which font stands in for Arial) only when asked for, with QT_LOGGING_RULES or the
// host's --verbose: a nightly job whose output is mailed must stay silent when it works.
Q_LOGGING_CATEGORY(lcReportFonts, "preembarque.printing.fonts", QtWarningMsg)

namespace {

// The files of `family`'s normal-width outline faces, as fontconfig lists them. Listing
// (unlike matching) applies no substitution, so only that very family answers.
QStringList faceFiles(const QString &family)
{
    QStringList files;
    const QByteArray name = family.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (pattern && objects) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        if (FcFontSet *set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8 *file = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                    files.append(QFile::decodeName(reinterpret_cast<const char *>(file)));
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    files.sort();
    return files;
}

// Registers `files` with Qt; the family name Qt gives them, or empty when none loads.
QString registerFaces(const QStringList &files)
{
    QString registered;
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0) {
            qCWarning(lcReportFonts) << "não foi possível carregar o arquivo de fonte" << file;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (registered.isEmpty() && !families.isEmpty())
            registered = families.first();
    }
    return registered;
}

// Arial itself, then its metric stand-ins.
const QStringList candidates = {u"Arial"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s};

// Registers the faces of the first candidate fontconfig knows; its family name as Qt
// registered it, or empty when no candidate is installed.
QString registerFirstCandidate()
{
    for (const QString &family : candidates) {
        const QString registered = registerFaces(faceFiles(family));
        if (!registered.isEmpty()) {
            if (family != candidates.first())
                qCInfo(lcReportFonts) << "a Arial é substituída por" << registered;
            return registered;
        }
    }
    qCWarning(lcReportFonts) << "nenhuma destas fontes está instalada:" << candidates;
    return {};
}

// Looked up once: fonts installed while the module runs are not picked up.
const QString &sansFamily()
{
    static const QString family = registerFirstCandidate();
    return family;
}

} // namespace

void ReportFonts::ensureRegistered()
{
    if (sansFamily().isEmpty())
        throw ModuleError(u"A fonte Arial dos relatórios não foi encontrada, nem as substitutas Liberation Sans "
                          "e DejaVu Sans. Instale uma delas (pacote fonts-liberation ou fonts-dejavu-core)."_s);
}

QString ReportFonts::resolveFamily(const QString &family)
{
    // Without the faces a run has already been refused; an archive only viewed is
    // drawn with whatever Qt substitutes.
    if (sansFamily().isEmpty())
        return family;
    static const QStringList sansNames = {u"arial"_s, u"ms sans serif"_s, u"verdana"_s,
                                          u"tahoma"_s, u"helvetica"_s, u"liberation sans"_s};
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
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
