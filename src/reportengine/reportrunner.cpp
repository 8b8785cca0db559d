// A run of a report: the layout, the device chosen by kind, and the viewer's progressive
// layout.
#include "reportengine/reportrunner.h"

#include "reportengine/heappad.h"
#include "reportengine/progressivelayout.h"
#include "reportengine/report.h"
#include "reportengine/reportdevicefactory.h"
#include "reportengine/reportlayout.h"
#include "reportengine/reportprogress.h"
#include "reportengine/tppviewer.h"

namespace {
// Page by page, so a long run can be followed and stopped between pages.
void layOutReporting(ReportLayout &layout)
{
    int told = 0;
    for (;;) {
        const bool finished = layout.layOut(layout.readyPages() + 1);
        const int ready = layout.readyPages();
        while (told < ready) {
            ++told;
            ReportProgress::report(ReportProgress::LaidOut, told, finished && told == ready ? ready : 0);
        }
        if (finished)
            return;
    }
}
}

ReportRunner::ReportRunner(Report &report) : m_report(report) {}

ReportRunner::~ReportRunner() = default;

PageModelPtr ReportRunner::generate()
{
    const HeapPad pad;
    stopGeneration();
    // The earlier pages go before the new ones are made, not after: never two reports' worth.
    m_pages.reset();
    ReportLayout layout(m_report, m_options);
    PageModelPtr pages = layout.start();
    layOutReporting(layout);
    m_pages = std::move(pages);
    Q_EMIT m_report.pagesGenerated();
    return m_pages;
}

TppViewer *ReportRunner::viewer() const
{
    return m_viewer;
}

void ReportRunner::setViewer(TppViewer *viewer)
{
    m_viewer = viewer;
    if (!viewer)
        return;
    const ReportOutputSettings &output = m_report.output();
    viewer->setOutputSettings(output);
    viewer->setOutlineTitles(m_report.printRequest().outlineTitles);
    viewer->setOutlineVisible(output.outlineEnabled && output.outlineVisible);
}

void ReportRunner::printToDevices()
{
    run(false);
}

void ReportRunner::print()
{
    run(true);
}

void ReportRunner::run(bool preview)
{
    const std::unique_ptr<ReportDevice> device = ReportDeviceFactory::create(m_report.deviceKind());
    ReportDevice::Context context{m_report, m_viewer.data(), m_viewer.data(), preview, m_printOutcome};
    if (device->followsLayout(context)) {
        startProgressive(*device, context);
        return;
    }
    const PageModelPtr pages = generate();
    device->deliver(pages, context);
}

void ReportRunner::startProgressive(ReportDevice &device, ReportDevice::Context &context)
{
    stopGeneration();
    m_pages.reset();
    m_progressive = std::make_unique<ProgressiveLayout>(std::make_unique<ReportLayout>(m_report, m_options));
    // The device's viewer hears of the pages before the report's listeners do.
    device.follow(*m_progressive, context);
    QObject::connect(m_progressive.get(), &ProgressiveLayout::completed, &m_report, &Report::pagesGenerated);
    QObject::connect(m_progressive.get(), &ProgressiveLayout::failed, &m_report, &Report::generationFailed);
    try {
        m_pages = m_progressive->start();
    } catch (...) {
        m_progressive.reset();
        throw;
    }
}

bool ReportRunner::isGenerating() const
{
    return m_progressive && m_progressive->isRunning();
}

bool ReportRunner::generateUntil(int pages) noexcept
{
    return !m_progressive || m_progressive->layOutUntil(pages);
}

void ReportRunner::stopGeneration()
{
    if (!m_progressive)
        return;
    // It may be on the stack below us, emitting a signal: it goes once that is over.
    m_progressive->stop();
    m_progressive->disconnect(&m_report);
    m_progressive.release()->deleteLater();
}

std::exception_ptr ReportRunner::generationError() const
{
    return m_progressive ? m_progressive->error() : nullptr;
}
