// The report object: page setup, pipeline, bands and groups, output settings, the device
// it goes to ("Screen", "Printer", "PDF", "Archive") and the print request. A ReportRunner
// lays it out and hands the pages to that device.
#pragma once

#include "reportengine/printrequest.h"
#include "reportengine/reportbase.h"
#include "reportengine/reportdevice.h"
#include "reportengine/reportoutputsettings.h"

#include <QDateTime>
#include <QList>

class ReportBand;
class ReportGroup;

class Report : public ReportBase
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    ReportOutputSettings &output() { return m_output; }
    const ReportOutputSettings &output() const { return m_output; }

    ReportBand *pageHeader() const { return m_pageHeader; }
    ReportBand *detail() const { return m_detail; }
    ReportBand *pageFooter() const { return m_pageFooter; }
    // Groups nest in the order they are added: the first is the outermost.
    ReportGroup *addGroup(const QString &breakField);
    const QList<ReportGroup *> &groups() const { return m_groups; }

    // The name people see (the outline's root, the PDF's title, the print job's name, a
    // viewer's caption); the page setup's document name when none is set.
    QString title() const { return m_title.isEmpty() ? pageSetup().documentName : m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // "Screen", "Printer", "PDF" or "Archive"; any other name is a ModuleError.
    QString deviceType() const { return ReportDevice::nameOf(m_device); }
    void setDeviceType(const QString &name) { m_device = ReportDevice::kindOf(name); }
    ReportDevice::Kind deviceKind() const { return m_device; }

    // The print date and time the system variables show; null means "now" at layout.
    QDateTime printDateTime() const { return m_printTime; }
    void setPrintDateTime(const QDateTime &when) { m_printTime = when; }

    // The "Printer" device's queue, pages and copies when it prints without its dialog
    // (output().showPrintDialog off); the dialog's parent is the attached viewer. Its
    // outline titles are those of every PDF the report writes.
    PrintRequest &printRequest() { return m_printRequest; }
    const PrintRequest &printRequest() const { return m_printRequest; }

Q_SIGNALS:
    // Every page of a layout is ready, its page count final.
    void pagesGenerated();
    // The layout for a viewer failed after the first page; no further pages come.
    void generationFailed();

private:
    ReportOutputSettings m_output;
    ReportBand *m_pageHeader;
    ReportBand *m_detail;
    ReportBand *m_pageFooter;
    QList<ReportGroup *> m_groups;
    QString m_title;
    ReportDevice::Kind m_device = ReportDevice::Kind::Screen;
    QDateTime m_printTime;
    PrintRequest m_printRequest;
};
