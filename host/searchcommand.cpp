// The "search" and "search-multi" commands of the host program.
#include "searchcommand.h"

#include "hostsession.h"
#include "moduleloader.h"
#include "windowcommandoptions.h"

#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// What a person reads when the window was cancelled.
const char *const Cancelled = "cancelado";

struct SearchOptions
{
    QString server, user, sql, result = u"1"_s, defaultField = u"1"_s, op = u"3"_s;
    QString order, activeColumn;
    bool single = false, multi = false;
};

QList<QPair<QString, QString *>> commonOptions(SearchOptions &o)
{
    return {{u"--server"_s, &o.server},       {u"--user"_s, &o.user},
            {u"--sql"_s, &o.sql},             {u"--result"_s, &o.result},
            {u"--default-field"_s, &o.defaultField}, {u"--operator"_s, &o.op}};
}

void printLine(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

} // namespace

int runSearch(const QStringList &args)
{
    SearchOptions o;
    QList<QPair<QString, QString *>> valued = commonOptions(o);
    valued.append({u"--order"_s, &o.order});
    parseWindowOptions(args, valued, {{u"--single"_s, &o.single}});
    requireConnectionAndQuery(o.server, o.user, o.sql);
    const int result = wholeNumberOption(o.result, u"--result"_s);
    const int defaultField = wholeNumberOption(o.defaultField, u"--default-field"_s);
    const int op = wholeNumberOption(o.op, u"--operator"_s);
    requireDisplay();

    ModuleLoader module;
    if (connectModule(module, o.server, o.user, QString()) != 0)
        return 1;
    const char *value = nullptr;
    const int status = module.Ex_PesquisaGlobal7(o.sql.toLocal8Bit().constData(), result, defaultField, op,
                                                 o.single ? 0 : 1, o.order.toLocal8Bit().constData(), &value);
    if (status == 0)
        printLine(value ? value : Cancelled);
    std::fflush(stdout);
    return finishModule(module, status);
}

int runSearchMulti(const QStringList &args)
{
    SearchOptions o;
    QList<QPair<QString, QString *>> valued = commonOptions(o);
    valued.append({u"--active-column"_s, &o.activeColumn});
    parseWindowOptions(args, valued, {{u"--multi"_s, &o.multi}});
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
    if (status == 0 && !values)
        printLine(Cancelled);
    else if (status == 0)
        for (int i = 0; i < count; ++i)
            printLine(values[i]);
    std::fflush(stdout);
    return finishModule(module, status);
}
