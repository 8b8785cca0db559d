// Pagination of banded reports.
#include "reportengine/reportlayout.h"

#include "reportengine/displayformat.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportfonts.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportline.h"
#include "reportengine/reportpipeline.h"
#include "reportengine/reportshape.h"
#include "reportengine/reportsubreport.h"
#include "reportengine/reportsystemvariable.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Tolerance for the fit and fresh-page tests, so a band whose bottom lands on the body bottom only
// through floating-point rounding still fits.
constexpr double kEpsilon = 1e-6;
// Millimetres per point, about 0.353: turns a line weight in points into layout units so a line
// can be inset by half its thickness.
constexpr double kMmPerPt = 25.4 / 72.0;

// Alignments other than Center and Right all map to left.
PageBuilder::TextFormat formatOf(const ReportText *t)
{
    PageBuilder::TextFormat s;
    s.font.family = t->fontFamily();
    s.font.pointSize = t->fontSize();
    s.font.bold = t->isBold();
    s.font.italic = t->isItalic();
    s.color = t->color();
    s.alignment = t->alignment() == TextAlignment::Center ? Primitive::AlignCenter
                : t->alignment() == TextAlignment::Right  ? Primitive::AlignRight
                                                          : Primitive::AlignLeft;
    s.wrap = t->wordWrap();
    s.clip = t->clipped();
    s.stretch = t->stretch();
    return s;
}
}

// The builder writes into the same shared model that run() and start() hand out, so pages appear
// there as they are built.
ReportLayout::ReportLayout(Report &report, const LayoutOptions &options)
    : m_report(report), m_options(options), m_model(std::make_shared<PageModel>()), m_builder(m_model)
{
}

ReportLayout::~ReportLayout() = default;

// Whole-report layout in one call: with INT_MAX as the page target, layOut steps until the state
// is Done.
PageModelPtr ReportLayout::run()
{
    start();
    layOut(std::numeric_limits<int>::max());
    return m_model;
}

// Must run before layOut or step. It throws ModuleError before anything is built when no report
// font is installed, and it positions the pipeline on its first row.
PageModelPtr ReportLayout::start()
{
    ReportFonts::ensureRegistered();
    m_builder.setMergesLines(m_options.mergeLines);
    findLeftNeighbours();
    const PageSetup &setup = m_report.pageSetup();
    m_model->setPageSize(setup.pageSize());
    m_model->setDocumentName(setup.documentName);
    m_model->setTitle(m_report.title());
    // Fixed once per run, so every page and every late-filled text shows the same print time.
    m_printTime = m_report.printDateTime().isValid() ? m_report.printDateTime() : QDateTime::currentDateTime();
    if (m_report.output().outlineEnabled) {
        m_rootNode = m_model->addOutlineNode({OutlineNode::ReportNode, m_report.title(), 0, 0, -1});
        m_model->setOutlineVisible(m_report.output().outlineVisible);
    }

    ReportPipeline *pipeline = m_report.pipeline();
    if (pipeline)
        pipeline->first();
    // Only a pipeline that is empty on first() takes this path; without any pipeline the detail
    // band prints once (see AfterRow).
    if (pipeline && pipeline->eof()) {
        // No rows: one blank page, no bands, no handlers.
        m_model->setNoRows(true);
        if (m_report.output().noData == ReportOutputSettings::NoData::BlankPage)
            m_builder.newPage();
        m_state = State::Done;
        return m_model;
    }

    // Any DBText in any group footer turns snapshotting on for the report's pipeline. From then on
    // each row's values are copied before next(), so the footers of closing groups show the
    // group's last row and not the row that broke it.
    for (ReportGroup *g : m_report.groups())
        for (ReportObject *o : g->footer()->objects())
            if (o->type() == ReportObject::Type::DBText)
                m_snapshotPipeline = pipeline;
    startPage();
    m_state = State::Rows;
    return m_model;
}

// Returns true once the report has ended. E.g. layOut(1) right after start() stops as soon as a
// second page opens, because only then is the first page ready.
bool ReportLayout::layOut(int pages)
{
    while (m_state != State::Done && readyPages() < pages)
        step();
    return m_state == State::Done;
}

int ReportLayout::readyPages() const
{
    // The last page is still open until the report ends.
    return m_state == State::Done ? m_model->pageCount() : m_model->pageCount() - 1;
}

// One unit of work per call. A pending frame (band with sub-reports, or sub-report rows) always
// goes first. In Rows the missing groups open and the detail begins; in AfterRow the pipeline
// advances and the groups whose break changed close.
void ReportLayout::step()
{
    if (!m_frames.isEmpty()) {
        stepFrame();
        return;
    }
    ReportPipeline *pipeline = m_report.pipeline();
    const double left = m_report.pageSetup().marginLeft;
    switch (m_state) {
    case State::Rows:
        if (pipeline && pipeline->eof()) {
            endLayout();
            return;
        }
        if (pipeline) {
            const QList<ReportGroup *> &groups = m_report.groups();
            // Opens only the groups past those still active: after a break closed the inner ones,
            // they reopen here with the new row's break values, outer first.
            for (qsizetype i = m_active.size(); i < groups.size(); ++i)
                openGroup(groups.at(i));
        }
        m_state = State::AfterRow;
        beginBand(m_report.detail(), left, true);
        return;
    case State::AfterRow: {
        // With no pipeline the detail has printed its single pass and the report ends.
        if (!pipeline) {
            endLayout();
            return;
        }
        if (m_snapshotPipeline) {
            m_snapshot.clear();
            // Keys are lower-cased field names; placeText looks them up the same way.
            for (const QString &f : pipeline->fieldNames())
                m_snapshot.insert(f.toLower(), pipeline->value(f));
        }
        pipeline->next();
        // level becomes the index of the outermost group whose break value changed, and every
        // group from there inward closes, innermost first. E.g. with groups [state, city], a row
        // with the same state but a new city gives level 1, so only city closes. At end of data
        // level is 0 and all close.
        qsizetype level = m_active.size();
        for (qsizetype i = 0; i < m_active.size(); ++i) {
            const ActiveGroup &a = m_active.at(i);
            if (pipeline->eof() || a.group->pipeline()->value(a.group->breakField()) != a.value) {
                level = i;
                break;
            }
        }
        // Only while the footers print do DBTexts read the snapshot instead of the pipeline, which
        // already sits on the next row.
        m_useSnapshot = true;
        while (m_active.size() > level)
            closeGroup();
        m_useSnapshot = false;
        m_state = State::Rows;
        return;
    }
    case State::Done:
        return;
    }
}

void ReportLayout::stepFrame()
{
    Frame &f = m_frames.last();
    if (f.kind == Frame::Band) {
        // After a sub-report ends, the band's bottom still bounds m_y, but only when still on the
        // band's page; a sub-report that broke pages leaves m_y where it ended.
        if (std::exchange(f.subRunning, false) && m_builder.currentPage() == f.page)
            m_y = std::max(m_y, f.top + f.height);
        const QList<ReportObject *> &objects = f.band->objects();
        while (f.nextObject < objects.size()) {
            ReportObject *o = objects.at(f.nextObject++);
            // Sub-reports run one per call, in the band's object order; the band's afterPrint
            // fires only once none is left.
            if (o->type() != ReportObject::Type::SubReport || !o->isVisible())
                continue;
            f.subRunning = true;
            startSubReport(static_cast<ReportSubReport *>(o), f.x0, f.top);
            return;
        }
        ReportBand *band = f.band;
        m_frames.removeLast();
        Q_EMIT band->afterPrint();
        return;
    }
    ReportPipeline *pipeline = f.pipeline;
    // rowPrinted alternates calls: one call begins a detail row, the next advances the pipeline
    // and counts the row, so that breakPage can seek back to it. A sub-report without a pipeline
    // prints its detail once and ends.
    if (std::exchange(f.rowPrinted, false)) {
        if (!pipeline) {
            m_frames.removeLast();
            return;
        }
        pipeline->next();
        ++m_subReports.last().row;
    }
    // On end of data the sub-report's frame and running entry are popped, returning control to the
    // band frame below.
    if (pipeline && pipeline->eof()) {
        cutSpill();
        m_subReports.removeLast();
        m_frames.removeLast();
        return;
    }
    f.rowPrinted = true;
    ReportBand *detail = f.band;
    const double x0 = f.x0;
    beginBand(detail, x0, true);
}

void ReportLayout::endLayout()
{
    cutSpill();
    printPageFooter();
    // A positive pageCountOverride replaces the real count in every "of m" text and in the
    // neighbour shift.
    const int count = m_options.pageCountOverride > 0 ? m_options.pageCountOverride : m_model->pageCount();
    // Backwards, so that each text replaces its provisional one at the end of its pool.
    for (qsizetype i = m_placeholders.size() - 1; i >= 0; --i) {
        const Placeholder &p = m_placeholders.at(i);
        m_builder.fillText(p.page, p.item, p.variable->textFor(p.page + 1, count, m_printTime));
    }
    moveLeftNeighbours(count);
    m_builder.finish();
    m_state = State::Done;
}

// Texts of a finished page that wait for the page count show it as unknown meanwhile,
// and the texts beside them keep clear of that.
void ReportLayout::fillPageCounts(int page, int count)
{
    // Walking back from the end stops at the first entry of an earlier page; this finds all of
    // `page`'s entries because entries are appended in page order and this runs for the page just
    // finished.
    for (qsizetype i = m_placeholders.size() - 1; i >= 0 && m_placeholders.at(i).page == page; --i) {
        const Placeholder &p = m_placeholders.at(i);
        m_builder.fillText(p.page, p.item, p.variable->textFor(p.page + 1, count, m_printTime));
    }
    for (qsizetype i = m_neighbourItems.size() - 1; i >= 0 && m_neighbourItems.at(i).page == page; --i) {
        NeighbourItems &n = m_neighbourItems[i];
        // The neighbours keep clear of the provisional text built with count 0.
        shiftLeft(n, overflowOf(n.variable, n.variable->textFor(page + 1, count, m_printTime)));
    }
}

// How far the text is wider than the variable's box, never negative. E.g. a 12 mm text in a 10 mm
// box gives 2.
double ReportLayout::overflowOf(ReportSystemVariable *variable, const QString &text)
{
    return std::max(0.0, m_builder.textWidth(formatOf(variable), text) - variable->width());
}

// Positions come from the designed x and not the current one, so shifts never add up: a later,
// smaller overflow moves the items back right.
void ReportLayout::shiftLeft(NeighbourItems &n, double overflow)
{
    QList<Primitive> &items = m_model->pageForBuild(n.page).items;
    for (int i = n.first; i < n.last; ++i)
        items[i].x = float(double(n.designedX[i - n.first]) - overflow);
}

// The one page-break routine: footer, late fields, new page, header, reprinted group
// headers, then the running sub-reports pick up their rows again.
void ReportLayout::breakPage()
{
    // Spilled texts are cut before the footer prints and the page closes, since cutSpill addresses
    // items of the current page.
    cutSpill();
    printPageFooter();
    if (m_provisionalCounts)
        fillPageCounts(m_builder.currentPage(), 0);
    // Late fields ("page n of m") of the finished page stay reserved in m_placeholders
    // and are filled once the page count is known.
    m_handlersRan = false;
    startPage();
    if (m_handlersRan)
        for (const RunningSubReport &s : m_subReports)
            s.pipeline->seek(s.row);
}

void ReportLayout::startPage()
{
    // Page outline nodes are titled 1-based, e.g. page index 0 becomes "Página 1".
    const int page = m_builder.newPage();
    if (m_rootNode >= 0)
        m_pageNode = m_model->addOutlineNode(
            {OutlineNode::PageNode, u"Página %1"_s.arg(page + 1), page, 0, m_rootNode});
    const PageSetup &setup = m_report.pageSetup();
    m_y = setup.marginTop;
    printBand(m_report.pageHeader(), setup.marginLeft, false);
    // Open groups reprint their headers outer first, below the page header; m_bodyTop then marks
    // the first free line of the body.
    for (const ActiveGroup &a : std::as_const(m_active))
        if (a.group->reprintHeader())
            printBand(a.group->header(), setup.marginLeft, false);
    m_bodyTop = m_y;
}

void ReportLayout::printPageFooter()
{
    ReportBand *footer = m_report.pageFooter();
    if (!footer->isActive())
        return;
    const PageSetup &setup = m_report.pageSetup();
    // The footer is pinned to the bottom margin whatever m_y is. E.g. a 297 mm page, 10 mm bottom
    // margin and 15 mm footer put its top at 272.
    m_y = setup.pageSize().height() - setup.marginBottom - footer->height();
    printBand(footer, setup.marginLeft, false);
}

bool ReportLayout::pageIsFresh() const
{
    // True while nothing has printed below the page and group headers; breaking then would only
    // produce an empty page.
    return m_y <= m_bodyTop + kEpsilon;
}

double ReportLayout::bodyBottom() const
{
    const PageSetup &setup = m_report.pageSetup();
    ReportBand *footer = m_report.pageFooter();
    return setup.pageSize().height() - setup.marginBottom - (footer->isActive() ? footer->height() : 0);
}

int ReportLayout::outlineParent() const
{
    // Nodes nest under the innermost open group that has one, else under the current page node,
    // which stays -1 when the outline is off.
    for (qsizetype i = m_active.size() - 1; i >= 0; --i)
        if (m_active.at(i).outlineNode >= 0)
            return m_active.at(i).outlineNode;
    return m_pageNode;
}

void ReportLayout::openGroup(ReportGroup *group)
{
    // A group asking for a new page breaks only when the current page already has body content.
    if (group->newPage() && !pageIsFresh())
        breakPage();
    // Read before the header prints, since header handlers run in between; it is the value
    // compared on each later row.
    const QVariant value = group->pipeline()->value(group->breakField());
    printBand(group->header(), m_report.pageSetup().marginLeft, true);
    const int parent = outlineParent();
    int node = -1;
    if (m_rootNode >= 0 && group->outlineNode()) {
        // printBand has already advanced m_y, so subtracting the header's design height points the
        // node at the header's top.
        const double top = m_y - (group->header()->isActive() ? group->header()->height() : 0);
        const QString title = group->outlineTitle();
        node = m_model->addOutlineNode({OutlineNode::GroupNode,
                                        title.isEmpty() ? DisplayFormat::format(value, QString()) : title,
                                        m_builder.currentPage(), top, parent});
    }
    m_active.append({group, value, node});
}

void ReportLayout::closeGroup()
{
    ReportGroup *group = m_active.constLast().group;
    printBand(group->footer(), m_report.pageSetup().marginLeft, true);
    m_active.removeLast();
}

// Only a growing band grows: to the lowest bottom of its visible stretching texts, each at least
// its design height. E.g. a 10 mm band with a text at top 4 whose wrapped text needs 12 mm gives
// 16.
double ReportLayout::stretchedHeight(ReportBand *band)
{
    double h = band->height();
    if (!band->growing())
        return h;
    for (ReportObject *o : band->objects()) {
        if (!o->isVisible())
            continue;
        if (auto *t = dynamic_cast<ReportText *>(o); t && t->stretch())
            h = std::max(h, o->top() + std::max(o->height(), m_builder.textHeight(formatOf(t), o->width(), t->text())));
    }
    return h;
}

// Runs the band to completion now: every frame it pushes, sub-reports included, is stepped until
// the stack is back at its depth.
void ReportLayout::printBand(ReportBand *band, double x0, bool checkFit)
{
    const qsizetype depth = m_frames.size();
    beginBand(band, x0, checkFit);
    while (m_frames.size() > depth)
        stepFrame();
}

void ReportLayout::beginBand(ReportBand *band, double x0, bool checkFit)
{
    if (!band->isActive())
        return;
    // beforePrint fires before the height is measured, so its handlers can change contents or hide
    // the band; an inactive band emits nothing at all.
    if (band->hasHandlers())
        m_handlersRan = true;
    Q_EMIT band->beforePrint();
    if (!band->isVisible())
        return;
    const double height = stretchedHeight(band);
    // A band that does not fit forces a break, except on a fresh page, where it prints anyway to
    // avoid an endless run of breaks.
    if (checkFit && m_y + height > bodyBottom() + kEpsilon && !pageIsFresh())
        breakPage();
    // A text spilling out of the previous band is cut at that band's bottom when this band asks
    // for it, otherwise allowed to run on.
    if (!m_spill.items.isEmpty()) {
        if (band->cutsSpill())
            cutSpill();
        else
            m_spill = {};
    }
    const double top = m_y;
    const int page = m_builder.currentPage();
    placeObjects(band, x0, top, height);
    m_y = top + height;
    // Without sub-reports the band is finished now; otherwise a frame lets stepFrame run them and
    // emit afterPrint afterwards.
    const bool hasSubReports = std::any_of(band->objects().cbegin(), band->objects().cend(), [](ReportObject *o) {
        return o->type() == ReportObject::Type::SubReport;
    });
    if (!hasSubReports) {
        Q_EMIT band->afterPrint();
        return;
    }
    Frame f{Frame::Band};
    f.band = band;
    f.x0 = x0;
    f.top = top;
    f.height = height;
    f.page = page;
    m_frames.append(f);
}

void ReportLayout::placeObjects(ReportBand *band, double x0, double top, double height)
{
    const double bandWidth = band->width();
    for (ReportObject *o : band->objects()) {
        if (!o->isVisible())
            continue;
        const int page = m_builder.currentPage();
        // The item indices each object adds to the page, first up to last, are what spill and
        // neighbour records point at.
        const int first = int(m_model->page(page).items.size());
        switch (o->type()) {
        case ReportObject::Type::Label:
        case ReportObject::Type::DBText:
        case ReportObject::Type::SystemVariable:
            placeText(static_cast<ReportText *>(o), x0, top);
            break;
        case ReportObject::Type::Line: {
            auto *line = static_cast<ReportLine *>(o);
            // A line following the band runs from its left or top to the band's edge, using the
            // band's stretched height.
            const double w = line->followsBandWidth() ? bandWidth - o->left() : o->width();
            const double h = line->followsBandHeight() ? height - o->top() : o->height();
            // Lines are inset by half their weight so the stroke stays inside the object's box.
            // E.g. a 1 pt line moves about 0.18 inward.
            const double half = line->weight() * kMmPerPt / 2;
            const double l = x0 + o->left(), t = top + o->top();
            switch (line->position()) {
            case ReportLine::Position::Top:
                m_builder.addLine({l, t + half}, {l + w, t + half}, line->color(), line->weight());
                break;
            case ReportLine::Position::Bottom:
                m_builder.addLine({l, t + h - half}, {l + w, t + h - half}, line->color(), line->weight());
                break;
            case ReportLine::Position::Left:
                m_builder.addLine({l + half, t}, {l + half, t + h}, line->color(), line->weight());
                break;
            case ReportLine::Position::Right:
                m_builder.addLine({l + w - half, t}, {l + w - half, t + h}, line->color(), line->weight());
                break;
            }
            break;
        }
        case ReportObject::Type::Shape: {
            auto *shape = static_cast<ReportShape *>(o);
            const double w = shape->followsBandWidth() ? bandWidth - o->left() : o->width();
            const double h = shape->followsBandHeight() ? height - o->top() : o->height();
            m_builder.addRect(QRectF(x0 + o->left(), top + o->top(), w, h), shape->penColor(), shape->penWidth(),
                              shape->brushColor(), shape->filled());
            break;
        }
        case ReportObject::Type::SubReport:
            break;
        }
        const int last = int(m_model->page(page).items.size());
        const bool isText = o->type() == ReportObject::Type::Label || o->type() == ReportObject::Type::DBText
                            || o->type() == ReportObject::Type::SystemVariable;
        // A spilling text's items are recorded with the band's bottom, to be cut there if the next
        // band cuts spills.
        if (last > first && isText && static_cast<ReportText *>(o)->spillsIntoNextBand()) {
            m_spill.page = page;
            m_spill.bottom = top + height;
            for (int item = first; item < last; ++item)
                m_spill.items.append(item);
        }
        // Texts named as left neighbours keep their designed x positions so they can be moved
        // after the page count is known.
        if (ReportSystemVariable *var = m_neighbourOf.value(o)) {
            if (last > first) {
                NeighbourItems n{page, first, last, var, {}};
                for (int i = first; i < last; ++i)
                    n.designedX.append(m_model->page(page).items.at(i).x);
                m_neighbourItems.append(n);
            }
        }
    }
}

void ReportLayout::cutSpill()
{
    for (int item : std::as_const(m_spill.items))
        m_builder.cutText(m_spill.page, item, m_spill.bottom);
    m_spill = {};
}

void ReportLayout::findLeftNeighbours()
{
    // Only these bands are scanned, so neighbours are found there only; when two variables name
    // the same object, the later one wins.
    QList<ReportBand *> bands{m_report.pageHeader(), m_report.detail(), m_report.pageFooter()};
    for (ReportGroup *g : m_report.groups())
        bands << g->header() << g->footer();
    for (ReportBand *band : std::as_const(bands)) {
        if (!band)
            continue;
        for (ReportObject *o : band->objects()) {
            if (o->type() != ReportObject::Type::SystemVariable)
                continue;
            auto *var = static_cast<ReportSystemVariable *>(o);
            for (ReportObject *n : var->leftNeighbours())
                m_neighbourOf.insert(n, var);
        }
    }
}

// The widest text of a late variable is the one with the most digits: the last page's.
// Its overflow beyond the variable's box moves the neighbours left on every page, so the
// texts keep their distance at any page count. Before the count is known a page's
// neighbours kept clear of its own provisional text (fillPageCounts).
void ReportLayout::moveLeftNeighbours(int count)
{
    // One overflow per variable, taken from the last page's text, textFor(count, count), and
    // applied to that variable's neighbours on every page.
    QHash<ReportSystemVariable *, double> overflow;
    for (NeighbourItems &n : m_neighbourItems) {
        auto it = overflow.find(n.variable);
        if (it == overflow.end())
            it = overflow.insert(n.variable, overflowOf(n.variable, n.variable->textFor(count, count, m_printTime)));
        shiftLeft(n, *it);
    }
}

void ReportLayout::placeText(ReportText *text, double x0, double top)
{
    const QRectF box(x0 + text->left(), top + text->top(), text->width(), text->height());
    PageBuilder::TextFormat fmt = formatOf(text);
    // Movable marks texts that may be shifted later.
    fmt.movable = m_neighbourOf.contains(text);
    if (text->type() == ReportObject::Type::SystemVariable) {
        auto *var = static_cast<ReportSystemVariable *>(text);
        // A text needing the page count gets a reserved slot that endLayout fills; other variables
        // get their text now, with 0 given as the count.
        if (var->needsPageCount()) {
            m_placeholders.append({m_builder.currentPage(), m_builder.reserveText(fmt, box), var});
            return;
        }
        m_builder.addText(fmt, box, var->textFor(m_builder.currentPage() + 1, 0, m_printTime));
        return;
    }
    if (text->type() == ReportObject::Type::DBText) {
        auto *db = static_cast<ReportDBText *>(text);
        // The snapshot is used only for the pipeline snapshotted; a field missing from it gives an
        // empty QVariant, formatted with the text's display format.
        if (m_useSnapshot && db->pipeline() == m_snapshotPipeline) {
            const QVariant v = m_snapshot.value(db->fieldName().toLower());
            m_builder.addText(fmt, box, DisplayFormat::format(v, db->displayFormat()));
            return;
        }
    }
    m_builder.addText(fmt, box, text->text());
}

void ReportLayout::startSubReport(ReportSubReport *sub, double x0, double bandTop)
{
    Report *child = sub->childReport();
    // The sub-report starts at its own top within the band, and its rows print at the band's x
    // plus its left.
    m_y = bandTop + sub->top();
    if (m_rootNode >= 0 && sub->outlineNode()) {
        const QString title = sub->outlineTitle();
        m_model->addOutlineNode({OutlineNode::SubReportNode, title.isEmpty() ? sub->name() : title,
                                 m_builder.currentPage(), m_y, outlineParent()});
    }
    Frame f{Frame::SubReport};
    f.band = child->detail();
    f.x0 = x0 + sub->left();
    f.pipeline = child->pipeline();
    // Rows start at first() and count from 0, which breakPage uses to seek back; a child without a
    // pipeline prints its detail once and takes no running entry.
    if (f.pipeline) {
        f.pipeline->first();
        m_subReports.append({f.pipeline, 0});
    }
    m_frames.append(f);
}
