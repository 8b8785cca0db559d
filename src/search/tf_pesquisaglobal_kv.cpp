// The lookup search dialog (placeholder until built).
#include "search/tf_pesquisaglobal_kv.h"

#include "data/clientdataset.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"

TF_PesquisaGlobal_kv::TF_PesquisaGlobal_kv(QWidget *parent) : SearchDialogBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_kv"));
    qryPesquisa = new Query;
    dsp = new DataSetProvider(qryPesquisa);
    cdsPesquisa = new ClientDataSet(this);
    cdsPesquisa->setProvider(dsp);
    dtsPesquisa = new DataSource(this);
    dtsPesquisa->setDataSet(cdsPesquisa);
}

TF_PesquisaGlobal_kv::~TF_PesquisaGlobal_kv()
{
    delete cdsPesquisa;
    cdsPesquisa = nullptr;
    delete dsp;
    delete qryPesquisa;
}

QVariant TF_PesquisaGlobal_kv::Open(const QString &, int, int, int, pgStyle, int, const QString &)
{
    return {};
}

void TF_PesquisaGlobal_kv::B_LocalizaClick() {}

QWidget *TF_PesquisaGlobal_kv::gridWidget() const
{
    return const_cast<TF_PesquisaGlobal_kv *>(this);
}
