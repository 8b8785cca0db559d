// Remembering the last row of the report-row pipeline.
#include "reports/lastrowpipeline.h"

#include <QStringList>

// first() and next() do nothing, so reading footer fields through this view never moves the
// owner's cursor.
class LastRowPipeline::StickyView : public ReportPipeline
{
public:
    explicit StickyView(LastRowPipeline *owner) : m_owner(owner) {}
    void first() override {}
    void next() override {}
    // This is true only when the source is exhausted and no row was stored by next() since
    // first().
    bool eof() const override { return m_owner->m_source->eof() && m_owner->m_last.isEmpty(); }
    QVariant value(const QString &field) const override
    {
        if (!m_owner->m_source->eof())
            return m_owner->m_source->value(field);
        // The lookup uses lower case, matching how next() stored the names.
        return m_owner->m_last.value(field.toLower());
    }
    QStringList fieldNames() const override { return m_owner->fieldNames(); }

private:
    LastRowPipeline *m_owner;
};

LastRowPipeline::LastRowPipeline(ReportPipeline *source)
    : m_source(source), m_view(std::make_unique<StickyView>(this))
{
}

LastRowPipeline::~LastRowPipeline() = default;

void LastRowPipeline::first()
{
    m_last.clear();
    m_source->first();
}

void LastRowPipeline::next()
{
    // The current row is copied before advancing, so after the final next() m_last holds the last
    // row. At eof the copy is skipped, keeping the earlier snapshot.
    if (!m_source->eof()) {
        m_last.clear();
        for (const QString &f : m_source->fieldNames())
            m_last.insert(f.toLower(), m_source->value(f));
    }
    m_source->next();
}

bool LastRowPipeline::eof() const
{
    return m_source->eof();
}

QVariant LastRowPipeline::value(const QString &field) const
{
    return m_source->value(field);
}

QStringList LastRowPipeline::fieldNames() const
{
    return m_source->fieldNames();
}

ReportPipeline *LastRowPipeline::stickyView() const
{
    return m_view.get();
}
