// Creation of the report form (for now a plain window with the report's caption).
#include "module/reportformfactory.h"

#include <QDialog>

using namespace Qt::StringLiterals;

QPointer<QWidget> F_RControlePreEmbarqueV2;

QWidget *createReportForm(QWidget *owner)
{
    auto *form = new QDialog(owner);
    form->setObjectName(u"F_RControlePreEmbarqueV2"_s);
    form->setWindowTitle(u"R213 - Relatório Controle Pré Embarque"_s);
    form->resize(508, 199);
    return form;
}
