// Benchmark of one very long text in the pre-shipment layout: a traceability code of
// LENGTH characters (1,000,000 by default) in its one-line box, and the same text in the
// wrapped record-type box, through layout, PDF and archive; and the breaking of the whole
// text into every line of that box, which a growing box would need. Each figure is the
// median of three runs with its range.
// Usage: bench_longtext [LENGTH]
#include "benchreport.h"

#include "reportengine/memorypipeline.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/report.h"
#include "reportengine/reportarchive.h"
#include "reportengine/reportrunner.h"
#include "reportengine/textmeasurer.h"
#include "reports/preshipmentlayout.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 3;

// Digits and letters without a space, as a damaged plant row would hold; random, so
// that no two lines measure alike.
QString longCode(int length)
{
    QRandomGenerator random(213);
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i) {
        const quint32 r = random.bounded(36u);
        s += QChar(r < 10 ? u'0' + r : u'A' + (r - 10));
    }
    return s;
}

struct LongTextReport
{
    Report report;
    MemoryPipeline rows;
    MemoryPipeline records;

    LongTextReport(const QString &code, const QString &type)
    {
        rows.setRows({u"AGRUPAMENTO"_s, u"CODIGO_PRODUTO"_s, u"DESCRICAO_PRODUTO"_s, u"USUARIO"_s},
                     {{1, 10107, u"ACÉM"_s, u"DEMO"_s}});
        records.setRows({u"DESCRICAO_TIPO"_s, u"CODIGO_RASTREABILIDADE"_s}, {{type, code}});
        PreShipmentLayout::build(report, &rows, &records);
        report.output().outlineEnabled = false;
    }
};

void measure(const QString &name, const QString &code, const QString &type, const QString &dir)
{
    Samples layout, pdf, archive;
    for (int run = 0; run < kRuns; ++run) {
        LongTextReport r(code, type);
        ReportRunner runner(r.report);
        Stopwatch clock;
        const PageModelPtr pages = runner.generate();
        layout.add(clock.seconds());
        Stopwatch pdfClock;
        PdfDevice::write(*pages, dir + u"/long.pdf"_s);
        pdf.add(pdfClock.seconds());
        Stopwatch archiveClock;
        ReportArchive::save(*pages, dir + u"/long.raf"_s);
        archive.add(archiveClock.seconds());
    }
    reportSamples(u"longtext"_s, name + u" layout s"_s, layout, 3);
    reportSamples(u"longtext"_s, name + u" PDF s"_s, pdf, 3);
    reportSamples(u"longtext"_s, name + u" archive s"_s, archive, 3);
}

void measureBreaking(const QString &name, const QString &text)
{
    Samples seconds;
    qsizetype lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        const TextMeasurer measurer;  // a fresh width cache each time
        const int face = measurer.face(FontDescription{u"Arial"_s, 8, false, false, 0, 0});
        Stopwatch clock;
        lines = measurer.breakLines(face, text, 52.917, true).size();
        seconds.add(clock.seconds());
    }
    reportSamples(u"longtext"_s, name + u" every line s"_s, seconds, 3);
    reportMeasure(u"longtext"_s, name + u" lines"_s, QString::number(lines));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int length = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString text = longCode(length);
    measure(u"code"_s, text, u"Escala de Abate"_s, dir.path());
    measure(u"wrapped"_s, u"1"_s, text, dir.path());
    QString words = text;
    QRandomGenerator random(7);
    for (qsizetype i = random.bounded(12); i < words.size(); i += 2 + random.bounded(12))
        words[i] = u' ';
    measure(u"wrapped words"_s, u"1"_s, words, dir.path());
    measureBreaking(u"wrapped"_s, text);
    measureBreaking(u"wrapped words"_s, words);
    return 0;
}
