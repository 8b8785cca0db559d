// Lays a report out into a page model: walks the pipeline, prints bands, opens and
// closes groups, runs sub-reports, and breaks pages in one fixed routine.
#pragma once

#include "printing/pagebuilder.h"
#include "printing/pagemodel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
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
    explicit ReportLayout(Report &report);
    ~ReportLayout();

    // Produces the pages. Exceptions of handlers and pipelines propagate.
    PageModelPtr run();

private:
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
    // Items placed for a left neighbour of a late variable, moved once the count is known.
    struct NeighbourItems
    {
        int page;
        int first;
        int last;
        ReportSystemVariable *variable;
    };

    void startPage();
    void breakPage();
    void printPageFooter();
    bool pageIsFresh() const;
    double bodyBottom() const;

    void openGroup(ReportGroup *group);
    void closeGroup();
    // Prints a band at the current position; `checkFit` off for page header and footer.
    void printBand(ReportBand *band, double x0, bool checkFit);
    void placeObjects(ReportBand *band, double x0, double top, double height);
    void placeText(ReportText *text, double x0, double top);
    void runSubReport(ReportSubReport *sub, double x0, double bandTop);
    double stretchedHeight(ReportBand *band);
    void findLeftNeighbours();
    void cutSpill();
    void moveLeftNeighbours(int count);
    int outlineParent() const;

    Report &m_report;
    std::shared_ptr<PageModel> m_model;
    PageBuilder m_builder;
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
