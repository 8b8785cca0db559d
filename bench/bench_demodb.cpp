// Benchmark: writing the demo plant database at a given scale (default 100).
// Usage: bench_demodb PATH [SCALE]; passwords from PREEMBARQUE_PASSWORD and
// PREEMBARQUE_ROLE_PASSWORD (scripts/bench sets random ones).
#include "benchreport.h"
#include "common/moduleerror.h"
#include "plantdb/demogenerator.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_demodb PATH [SCALE]\n";
        return 2;
    }
    plantdb::DemoOptions o;
    o.path = QString::fromLocal8Bit(argv[1]);
    o.scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;
    o.password = qEnvironmentVariable("PREEMBARQUE_PASSWORD");
    o.rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
    try {
        plantdb::DemoGenerator generator(o);
        Stopwatch clock;
        generator.run();
        const double seconds = clock.seconds();
        const QString name = u"demo-db scale "_s + QString::number(o.scale);
        reportMeasure(name, u"seconds"_s, QString::number(seconds, 'f', 2));
        reportMeasure(name, u"rows"_s, QString::number(generator.rowCount()));
        reportMeasure(name, u"rows per second"_s, QString::number(qint64(generator.rowCount() / seconds)));
        reportMeasure(name, u"file size (MiB)"_s,
                      QString::number(double(QFileInfo(o.path).size()) / (1024.0 * 1024.0), 'f', 1));
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_demodb: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
