// A data text: the value of one field of a pipeline, shown through a display format.
#pragma once

#include "reportengine/reporttext.h"

#include <QVariant>

class ReportPipeline;

class ReportDBText : public ReportText
{
public:
    Type type() const override { return Type::DBText; }

    // Without a pipeline of its own the text reads its report's pipeline.
    ReportPipeline *pipeline() const;
    void setPipeline(ReportPipeline *pipeline) { m_pipeline = pipeline; }
    QString fieldName() const { return m_field; }
    void setFieldName(const QString &field) { m_field = field; }
    // ",0", "#,##0.000", "dd/mm/yyyy", "dd/mm/yyyy hh:mm"...; empty shows the plain value.
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format) { m_format = format; }

    // The field's value in the pipeline's current row.
    QVariant value() const;
    // That value formatted: what prints.
    QString text() const override;

private:
    ReportPipeline *m_pipeline = nullptr;
    QString m_field;
    QString m_format;
};
