// The module's search dialog, created at start-up and freed by LibExit. For now an
// empty window that needs no database.
#pragma once

#include <QDialog>

class TF_PesquisaGlobal7 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget *parent = nullptr);
};

// The module-wide instance; null before start-up and after LibExit.
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;
