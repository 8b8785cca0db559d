// The module's search dialog (placeholder window).
#include "search/tf_pesquisaglobal7.h"

TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
}
