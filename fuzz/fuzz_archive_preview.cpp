// Report archives as the preview window shows them: the file opened the way `view` opens
// it (tables, page index and first page at once, the other pages when first shown), then
// paged through in the viewer at each zoom, with its outline clicked, its thumbnails drawn
// and its text searched with the find bar. A damaged page is the viewer's to show blank
// with a message; nothing that the window's slots call may throw.
#include "common/moduleerror.h"
#include "framework/messagedialog.h"
#include "framework/previewfindbar.h"
#include "framework/thumbnailstrip.h"
#include "reportengine/report.h"
#include "reportengine/reportarchive.h"
#include "reportengine/tppviewer.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Preview
{
    Preview()
    {
        viewer.resize(400, 300);
        strip.resize(140, 300);
        viewer.setOutlineVisible(true);
        // A damaged page is reported in a message box: taken here instead of a modal loop.
        MessageDialog::setHandler([](QWidget *, QMessageBox::Icon, const QString &) {});
    }

    void draw()
    {
        image.fill(Qt::black);
        viewer.render(&image);
        thumbnails.fill(Qt::black);
        strip.render(&thumbnails);
    }

    // The find bar's Enter key and buttons: a slot may not throw.
    void find(const QString &text)
    {
        bar.textBox()->setText(text);
        try {
            (void)bar.findNext();
            (void)bar.findNext();
            (void)bar.findPrevious();
        } catch (...) {
            __builtin_trap();
        }
    }

    TppViewer viewer;
    PreviewFindBar bar{&viewer};
    ThumbnailStrip strip{&viewer};
    QImage image{400, 300, QImage::Format_ARGB32_Premultiplied};
    QImage thumbnails{140, 300, QImage::Format_ARGB32_Premultiplied};
};

Preview &preview()
{
    static int argc = 3;
    static char arg0[] = "fuzz_archive_preview";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char *argv[] = {arg0, arg1, arg2, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    static Preview *shown = new Preview;
    return *shown;
}

QString archivePath()
{
    static QTemporaryDir dir;
    return dir.filePath(u"fuzz.pera"_s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Preview &p = preview();
    {
        QFile file(archivePath());
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    PageModelPtr pages;
    try {
        pages = ReportArchive::open(archivePath());
    } catch (const ModuleError &) {
        return 0;
    }

    TppViewer &viewer = p.viewer;
    viewer.setPages(pages);
    const int count = pages->pageCount();
    require(viewer.PageCount() == count);
    require(count == 0 || viewer.AbsolutePageNo() == 1);
    p.draw();

    viewer.setZoomSetting(TppViewer::ZoomSetting::WholePage);
    viewer.LastPage();
    require(count == 0 || viewer.AbsolutePageNo() == count);
    p.draw();
    viewer.PriorPage();
    viewer.setZoomPercentage(25);
    p.draw();
    viewer.GotoPage(std::numeric_limits<int>::max());
    require(count == 0 || viewer.AbsolutePageNo() == count);
    viewer.GotoPage(0);
    require(count == 0 || viewer.AbsolutePageNo() == 1);
    viewer.setZoomSetting(TppViewer::ZoomSetting::PageWidth);
    viewer.NextPage();
    p.draw();

    // One tree node per outline node; clicking one shows its page.
    QTreeWidget *outline = viewer.outlineView();
    qsizetype nodes = 0;
    for (QTreeWidgetItemIterator it(outline); *it; ++it, ++nodes) {
        if (nodes >= 8)
            continue;
        Q_EMIT outline->itemClicked(*it, 0);
        require(viewer.AbsolutePageNo() == std::max(1, (*it)->data(0, Qt::UserRole).toInt() + 1));
    }
    require(nodes == pages->outline().size());
    p.draw();

    p.find(u"a"_s);
    p.find(u"Página"_s);
    p.draw();
    return 0;
}
