// Lays a report out into a page model: walks the pipeline, prints bands, opens and
// closes groups, runs sub-reports, and breaks pages in one fixed routine.
#pragma once

#include "reportengine/layoutoptions.h"
#include "reportengine/pagebuilder.h"
#include "reportengine/pagemodel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>

class Report;
class ReportBand;
class ReportGroup;
class ReportObject;
class ReportPipeline;
class ReportSubReport;
class ReportSystemVariable;
class ReportText;

class ReportLayout
{
public:
    explicit ReportLayout(Report &report, const LayoutOptions &options = {});
    ~ReportLayout();

    // Produces the pages. Exceptions of handlers and pipelines propagate.
    PageModelPtr run();

    // The same in steps, for a viewer that shows pages while later ones are laid out:
    // start() sets up and returns the pages, which layOut() adds to. After an exception
    // the layout cannot go on.
    PageModelPtr start();
    // Lays out until `pages` pages are ready or the report ends; true once it ended and
    // every page carries the final page count.
    bool layOut(int pages);
    bool isFinished() const { return m_state == State::Done; }
    // Pages whose content is final but for the page count: every page once finished.
    int readyPages() const;
    // Page-count texts of pages ready before the end show the count as unknown ("?")
    // until it is known.
    void setProvisionalCounts(bool on) { m_provisionalCounts = on; }

private:
    enum class State { Rows, AfterRow, Done };
    // A band whose sub-reports are still running, or a running sub-report: the layout
    // keeps these so that it can stop after any row and go on later.
    struct Frame
    {
        enum Kind { Band, SubReport } kind;
        ReportBand *band = nullptr;  // the band, or the sub-report's detail band
        double x0 = 0;
        double top = 0;              // Band: where it began, and its height
        double height = 0;
        int page = 0;
        qsizetype nextObject = 0;    // Band: the next object to look at for a sub-report
        bool subRunning = false;     // Band: a sub-report of it has just run
        ReportPipeline *pipeline = nullptr;  // SubReport
        bool rowPrinted = false;     // SubReport: the current row's band has printed
    };

    struct ActiveGroup
    {
        ReportGroup *group;
        QVariant value;
        int outlineNode;
    };
    struct RunningSubReport
    {
        ReportPipeline *pipeline;
        int row;
    };
    struct Placeholder
    {
        int page;
        int item;
        ReportSystemVariable *variable;
    };
    // Items placed for a left neighbour of a late variable, moved clear of its text.
    struct NeighbourItems
    {
        int page;
        int first;
        int last;
        ReportSystemVariable *variable;
        // Where the items were placed, mm: each move starts from there, so that pages
        // moved once and pages moved twice end in the same place.
        QVarLengthArray<float, 2> designedX;
    };

    void startPage();
    void breakPage();
    void printPageFooter();
    bool pageIsFresh() const;
    double bodyBottom() const;

    void openGroup(ReportGroup *group);
    void closeGroup();
    // One step: a row of the report or of a sub-report, or the end.
    void step();
    void stepFrame();
    void endLayout();
    // Prints a band at the current position and all of its sub-reports; `checkFit` off
    // for page header and footer.
    void printBand(ReportBand *band, double x0, bool checkFit);
    // Prints a band's own objects; its sub-reports then run as frames.
    void beginBand(ReportBand *band, double x0, bool checkFit);
    void placeObjects(ReportBand *band, double x0, double top, double height);
    void placeText(ReportText *text, double x0, double top);
    void startSubReport(ReportSubReport *sub, double x0, double bandTop);
    void fillPageCounts(int page, int count);
    double stretchedHeight(ReportBand *band);
    void findLeftNeighbours();
    void cutSpill();
    void moveLeftNeighbours(int count);
    // How far `text` of a late variable runs past the left of its box, mm (0 within it).
    double overflowOf(ReportSystemVariable *variable, const QString &text);
    // Places the items `overflow` mm left of where they were designed.
    void shiftLeft(NeighbourItems &n, double overflow);
    int outlineParent() const;

    Report &m_report;
    LayoutOptions m_options;
    std::shared_ptr<PageModel> m_model;
    PageBuilder m_builder;
    State m_state = State::Rows;
    QList<Frame> m_frames;
    bool m_provisionalCounts = false;
    QDateTime m_printTime;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_handlersRan = false;
    int m_rootNode = -1;
    int m_pageNode = -1;
    QList<ActiveGroup> m_active;
    QList<RunningSubReport> m_subReports;
    QList<Placeholder> m_placeholders;
    QHash<const ReportObject *, ReportSystemVariable *> m_neighbourOf;
    QList<NeighbourItems> m_neighbourItems;
    // Texts of the last band whose lines may still run into the next band.
    struct PendingSpill
    {
        int page = -1;
        QList<int> items;
        double bottom = 0;  // the band's bottom, where a cut falls
    };
    PendingSpill m_spill;
    // Values of the previous row while group footers print, once the pipeline moved on.
    ReportPipeline *m_snapshotPipeline = nullptr;
    QHash<QString, QVariant> m_snapshot;
    bool m_useSnapshot = false;
};
