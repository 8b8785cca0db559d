// Reading and drawing a fuzzed archive; a refusal ("não é um arquivo de relatório", "truncado
// ou danificado") is the expected outcome for most inputs.
#include "archivetarget.h"

#include "common/moduleerror.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/reportarchive.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// Fonts and painting want an application object; the offscreen platform needs no display.
void ensureApplication()
{
    static int argc = 3;
    static char arg0[] = "fuzz_archive";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char *argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace

void readAndDrawArchive(const QByteArray &bytes)
{
    ensureApplication();
    PageModel pages;
    try {
        pages = ReportArchive::fromBytes(bytes);
    } catch (const ModuleError &) {
        return;
    }
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int page = 0; page < std::min(pages.pageCount(), 4); ++page) {
        image.fill(Qt::white);
        QPainter painter(&image);
        PageRenderer::render(painter, pages, page, 0.5);
        (void)pages.texts(page);
    }
    (void)pages.find(QStringLiteral("a"));
    // A model that reads must write back to the same bytes.
    if (ReportArchive::fromBytes(ReportArchive::toBytes(pages)) != pages)
        __builtin_trap();
}
