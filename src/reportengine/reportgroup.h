// A group of consecutive rows sharing the value of a break field, with its header and
// footer bands and its page-break settings.
#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

class ReportBase;
class ReportBand;
class ReportPipeline;

class ReportGroup : public QObject
{
    Q_OBJECT
public:
    ReportGroup(const QString &breakField, ReportBase *report);

    QString breakField() const { return m_field; }
    void setBreakField(const QString &field) { m_field = field; }
    // Without a pipeline of its own the group reads its report's pipeline.
    ReportPipeline *pipeline() const;
    void setPipeline(ReportPipeline *pipeline) { m_pipeline = pipeline; }

    ReportBand *header() const { return m_header; }
    ReportBand *footer() const { return m_footer; }

    // Each group starts at the top of a new page (unless the page has nothing yet).
    bool newPage() const { return m_newPage; }
    void setNewPage(bool on) { m_newPage = on; }
    // The header prints again at the top of every further page of the group.
    bool reprintHeader() const { return m_reprint; }
    void setReprintHeader(bool on) { m_reprint = on; }
    // Each group adds an outline node titled with its break value, or with what `title`
    // returns when the group starts (its pipeline on the group's first row), when set and
    // not empty.
    bool outlineNode() const { return m_outline; }
    void setOutlineNode(bool on) { m_outline = on; }
    QString outlineTitle() const { return m_title ? m_title() : QString(); }
    void setOutlineTitle(std::function<QString()> title) { m_title = std::move(title); }

private:
    QString m_field;
    ReportPipeline *m_pipeline = nullptr;
    ReportBand *m_header;
    ReportBand *m_footer;
    bool m_newPage = false;
    bool m_reprint = false;
    bool m_outline = true;
    std::function<QString()> m_title;
};
