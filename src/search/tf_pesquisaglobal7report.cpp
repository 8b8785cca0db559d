// The module's multi-select search dialog (placeholder window).
#include "search/tf_pesquisaglobal7report.h"

TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report = nullptr;

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
}
