// Creation of the report form.
#include "module/reportformfactory.h"

#include "reports/tf_rcontrolepreembarquev2.h"

QPointer<QWidget> F_RControlePreEmbarqueV2;

QWidget *createReportForm(QWidget *owner)
{
    return new TF_RControlePreEmbarqueV2(owner);
}
