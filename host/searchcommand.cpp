// The "search" and "search-multi" commands of the host program.
#include "searchcommand.h"

#include "commandline.h"
#include "hostsession.h"
#include "moduleloader.h"
#include "windowcommandoptions.h"

#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// What a person reads when the window was cancelled.
const char *const Cancelled = "cancelado";

// Filled in by CommandLine::read through the pointers that the option lists hold; result,
// defaultField and op start as the texts "1", "1" and "3" and become numbers only later, through
// wholeNumberOption.
struct SearchOptions
{
    QString server, user, sql, result = u"1"_s, defaultField = u"1"_s, op = u"3"_s;
    QString order, activeColumn;
    bool single = false, multi = false;
};

// The returned definitions point into `o`, so `o` must outlive the list; each command appends its
// own options to these six shared ones.
QList<OptionDefinition> commonOptions(SearchOptions &o)
{
    return {{u"server"_s, u"S"_s, u"banco da planta: identificador Oracle ou sqlite:CAMINHO"_s, &o.server},
            {u"user"_s, u"U"_s, u"usuário do banco"_s, &o.user},
            {u"sql"_s, u"\"SELECT ...\""_s, u"a consulta que a janela mostra"_s, &o.sql},
            {u"result"_s, u"N"_s, u"a coluna devolvida (1, o padrão: a primeira)"_s, &o.result},
            {u"default-field"_s, u"N"_s, u"a coluna de pesquisa pré-selecionada (padrão 1)"_s, &o.defaultField},
            {u"operator"_s, u"N"_s,
             u"o operador pré-selecionado: 1 Iniciado, 2 Finalizado, 3 Contendo (padrão), 4 =, 5 <, 6 <=, 7 >, 8 >=, 9 <>"_s,
             &o.op}};
}

// Writes the bytes as they are, with no Qt conversion, so a value from the module reaches stdout
// unchanged.
void printLine(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

} // namespace

// Every check of the command line, and requireDisplay, runs before the module is loaded, so a bad
// option fails without ever connecting to the database.
int runSearch(const QStringList &args)
{
    SearchOptions o;
    QList<OptionDefinition> options = commonOptions(o);
    options.append({u"order"_s, u"COLUNA"_s, u"a coluna da ordem inicial"_s, &o.order});
    options.append({u"single"_s, {}, u"só a grade, sem a pesquisa por palavra"_s, nullptr, &o.single});
    CommandLine::read(u"search"_s, args, options);
    requireConnectionAndQuery(o.server, o.user, o.sql);
    const int result = wholeNumberOption(o.result, u"--result"_s);
    const int defaultField = wholeNumberOption(o.defaultField, u"--default-field"_s);
    const int op = wholeNumberOption(o.op, u"--operator"_s);
    requireDisplay();

    ModuleLoader module;
    // A failed connection returns 1 at once; finishModule runs only for a module that connected.
    if (connectModule(module, o.server, o.user, QString()) != 0)
        return 1;
    const char *value = nullptr;
    // The toLocal8Bit temporaries last until the end of this full expression, so their pointers
    // stay valid during the call; --single passes 0 to show only the grid.
    const int status = module.Ex_PesquisaGlobal7(o.sql.toLocal8Bit().constData(), result, defaultField, op,
                                                 o.single ? 0 : 1, o.order.toLocal8Bit().constData(), &value);
    // Only a status of 0 prints anything; a null value with that status means the window was
    // cancelled.
    if (status == 0)
        printLine(value ? value : Cancelled);
    // Flushed before finishModule, so whatever was printed reaches stdout first.
    std::fflush(stdout);
    return finishModule(module, status);
}

// Takes the same steps as runSearch, but the module hands back an array of `count` texts.
int runSearchMulti(const QStringList &args)
{
    SearchOptions o;
    QList<OptionDefinition> options = commonOptions(o);
    options.append({u"active-column"_s, u"NOME"_s,
                    u"uma última coluna de 1/0 filtrada por \"Ativos\"/\"Inativos\""_s, &o.activeColumn});
    options.append({u"multi"_s, {}, u"a primeira coluna SEL (0/1) deixa marcar linhas"_s, nullptr, &o.multi});
    CommandLine::read(u"search-multi"_s, args, options);
    requireConnectionAndQuery(o.server, o.user, o.sql);
    const int result = wholeNumberOption(o.result, u"--result"_s);
    const int defaultField = wholeNumberOption(o.defaultField, u"--default-field"_s);
    const int op = wholeNumberOption(o.op, u"--operator"_s);
    requireDisplay();

    ModuleLoader module;
    if (connectModule(module, o.server, o.user, QString()) != 0)
        return 1;
    const char *const *values = nullptr;
    int count = 0;
    const int status = module.Ex_PesquisaGlobal7Report(o.sql.toLocal8Bit().constData(), result, defaultField, op,
                                                       o.activeColumn.toLocal8Bit().constData(),
                                                       o.multi ? 1 : 0, &values, &count);
    // A null array with status 0 means cancelled; a non-null array with count 0 prints nothing at
    // all.
    if (status == 0 && !values)
        printLine(Cancelled);
    else if (status == 0)
        for (int i = 0; i < count; ++i)
            printLine(values[i]);
    std::fflush(stdout);
    return finishModule(module, status);
}
