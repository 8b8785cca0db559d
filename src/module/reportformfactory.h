// Creation of the report form the export shows (TF_RControlePreEmbarqueV2).
#pragma once

#include <QPointer>
#include <QWidget>

// A new report form owned by `owner` (a top-level window, never shown by this call).
QWidget *createReportForm(QWidget *owner);

// The report-form reference: the form of the latest export call while it exists.
extern QPointer<QWidget> F_RControlePreEmbarqueV2;
