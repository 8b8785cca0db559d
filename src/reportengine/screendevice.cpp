// Screen output: the attached viewer, or a preview window of its own.
#include "reportengine/screendevice.h"

#include "reportengine/progressivelayout.h"
#include "reportengine/report.h"
#include "reportengine/tppviewer.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// A function-local static holds the hook for the whole process. An empty hook means the built-in
// preview dialog is used.
ScreenDevice::PreviewHook &previewHook()
{
    static ScreenDevice::PreviewHook hook;
    return hook;
}

void showPreview(const Report &report, PageModelPtr pages)
{
    // The dialog is modal: exec() returns only when the window closes, and the viewer, as a child
    // of the dialog, is destroyed with it.
    QDialog dialog;
    dialog.setWindowTitle(report.title());
    auto *layout = new QVBoxLayout(&dialog);
    auto *viewer = new TppViewer(&dialog);
    layout->addWidget(viewer);
    viewer->setPages(std::move(pages));
    dialog.resize(900, 650);
    dialog.exec();
}
}

void ScreenDevice::setPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

void ScreenDevice::deliver(const PageModelPtr &pages, Context &context)
{
    // An attached viewer wins over preview. With neither a viewer nor preview, deliver shows
    // nothing.
    if (context.viewer) {
        context.viewer->setOutputSettings(context.report.output());
        context.viewer->setOutlineTitles(context.report.printRequest().outlineTitles);
        context.viewer->setPages(pages);
    } else if (context.preview) {
        if (previewHook())
            previewHook()(context.report, pages);
        else
            showPreview(context.report, pages);
    }
}

// True exactly when a viewer is attached. ReportRunner::run then starts a progressive layout for
// it, instead of generating every page and calling deliver.
bool ScreenDevice::followsLayout(const Context &context) const
{
    return context.viewer;
}

void ScreenDevice::follow(ProgressiveLayout &layout, Context &context)
{
    TppViewer *viewer = context.viewer;
    viewer->setOutputSettings(context.report.output());
    viewer->followLayout(&layout);
    // Handlers name the PDF bookmarks as their groups print: the viewer's PDF takes the
    // titles once every page is laid out.
    const QPointer<const Report> report = &context.report;
    // With the viewer as context object, the connection ends if the viewer is destroyed first.
    QObject::connect(&layout, &ProgressiveLayout::completed, viewer, [viewer, report] {
        if (report)
            viewer->setOutlineTitles(report->printRequest().outlineTitles);
    });
}
