// Loading qtbase_pt_BR.qm.
#include "reportengine/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTranslations, "preembarque.translations")

using namespace Qt::StringLiterals;

void QtTranslations::ensurePortuguese()
{
    // A child of the application object: it goes with it, and a later one gets its own.
    static QPointer<QTranslator> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    auto *translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), u"qtbase"_s, u"_"_s, folder)) {
        qCWarning(lcTranslations) << "Não há tradução do Qt para português em" << folder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}
