// The module's multi-select search dialog, created at start-up and freed by LibExit.
// For now an empty window that needs no database.
#pragma once

#include <QDialog>

class TF_PesquisaGlobal7Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget *parent = nullptr);
};

// The module-wide instance; null before start-up and after LibExit.
extern TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report;
