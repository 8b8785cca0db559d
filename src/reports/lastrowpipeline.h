// A report-row pipeline that remembers the row it leaves, so that a page footer printed
// after the last row still shows that row's values (the database user, for one).
#pragma once

#include "reportengine/reportpipeline.h"

#include <QHash>
#include <memory>

class LastRowPipeline : public ReportPipeline
{
public:
    // `source` is not owned.
    explicit LastRowPipeline(ReportPipeline *source);
    ~LastRowPipeline() override;

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    QStringList fieldNames() const override;

    // A view for footer fields: the current row, or past the end the last row left; eof
    // only while no row has been seen since first().
    ReportPipeline *stickyView() const;

private:
    class StickyView;
    ReportPipeline *m_source;
    QHash<QString, QVariant> m_last;  // lower-case field names
    std::unique_ptr<StickyView> m_view;
};
