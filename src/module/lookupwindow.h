// A small window that puts the lookup button to use over any query: a code edit, the
// button beside it and the description label, on the session's connection. The host's
// lookup command opens it through the C interface.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TkvPesquisa;

class LookupWindow : public QDialog
{
    Q_OBJECT

public:
    // Not shown yet; the lookup runs `sql` on the main connection, the code is its column
    // `resultField`, the description its column `descriptionField` (both 1-based), with
    // `packetRecords` rows per packet (-1 for all at once).
    LookupWindow(const QString &sql, int resultField, int descriptionField, int packetRecords,
                 QWidget *parent = nullptr);

    // The return edit, the lookup button and the description label.
    QLineEdit *Codigo = nullptr;
    TkvPesquisa *B_Pesquisa = nullptr;
    QLabel *Descricao = nullptr;
    QPushButton *B_Fechar = nullptr;

    QString code() const;
    QString description() const;
};
