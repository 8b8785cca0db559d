// The lookup window of the C interface.
#include "module/lookupwindow.h"

#include "search/tkvpesquisa.h"
#include "session/tglobal_library.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

LookupWindow::LookupWindow(const QString &sql, int resultField, int descriptionField, int packetRecords,
                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"LookupWindow"_s);
    setWindowTitle(u"Pesquisa por código"_s);

    auto *caption = new QLabel(u"&Código"_s, this);
    Codigo = new QLineEdit(this);
    Codigo->setObjectName(u"Codigo"_s);
    Codigo->setFixedWidth(100);
    // The ampersand in the caption makes Alt+C move focus to the code edit.
    caption->setBuddy(Codigo);
    B_Pesquisa = new TkvPesquisa(this);
    B_Pesquisa->setObjectName(u"B_Pesquisa"_s);
    // The button has no face of its own.
    B_Pesquisa->setText(u"..."_s);
    B_Pesquisa->setToolTip(u"Pesquisar (F3)"_s);
    Descricao = new QLabel(this);
    Descricao->setObjectName(u"Descricao"_s);
    Descricao->setMinimumWidth(260);
    B_Fechar = new QPushButton(u"&Fechar"_s, this);
    B_Fechar->setObjectName(u"B_Fechar"_s);
    // Enter in the code edit must not close the window.
    B_Fechar->setAutoDefault(false);
    // Closing through this button accepts the dialog; code() and description() still read the
    // widgets' last texts after it closes.
    connect(B_Fechar, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(Codigo, 0, 1);
    layout->addWidget(B_Pesquisa, 0, 2);
    layout->addWidget(Descricao, 0, 3);
    // Only the description column stretches, so extra width goes to the label while the code edit
    // keeps its 100 pixels.
    layout->setColumnStretch(3, 1);
    layout->addWidget(B_Fechar, 1, 3, Qt::AlignRight);

    TDorvelta *options = B_Pesquisa->DorveltaOptions();
    // The lookup queries go through the global library's connection, not one owned by this window.
    options->setConnection(&globalLibrary().DBXConnection);
    // The caller's statement goes in as one list entry, unchanged.
    options->setSQL({sql});
    options->setResult(resultField);
    options->setResultDesc(descriptionField);
    options->setPacketRecords(packetRecords);
    // The button writes the picked code into Codigo and its description into Descricao, the same
    // widgets code() and description() read, so both must exist before these calls.
    options->setReturn(Codigo);
    options->setDescription(Descricao);
}

QString LookupWindow::code() const
{
    return Codigo->text();
}

QString LookupWindow::description() const
{
    return Descricao->text();
}
