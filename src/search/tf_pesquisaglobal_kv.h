// The lookup search dialog (placeholder until built): the interface the lookup button uses.
#pragma once

#include "search/searchdialogbase.h"

#include <QStringList>
#include <QVariant>

class ClientDataSet;
class DataSetProvider;
class DataSource;
class Query;

class TF_PesquisaGlobal_kv : public SearchDialogBase
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal_kv(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal_kv() override;

    // Returns the value of column `ResultField` (1-based) of the accepted row, or a null
    // QVariant on cancel. `PacketRecord` -1 is memory mode, anything else server mode.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, int PacketRecord, const QString &OrderField = QString());

    // Data path; qryPesquisa has no connection until the caller sets one.
    Query *qryPesquisa = nullptr;
    DataSetProvider *dsp = nullptr;
    ClientDataSet *cdsPesquisa = nullptr;
    DataSource *dtsPesquisa = nullptr;

    QStringList Campos;
    QString Select;

    void B_LocalizaClick() override;

protected:
    QWidget *gridWidget() const override;
};
