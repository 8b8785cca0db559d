// The host program's demo-db command: exit codes, refusals, the summary it prints, and the
// generator program that runs it.
#include "plantfixture.h"

#include <QProcess>

using namespace Qt::StringLiterals;

class TstDemoDbCommand : public QObject
{
    Q_OBJECT

private:
    // Holds the files the tests write. It is removed, with its contents, when the test object is
    // destroyed.
    QTemporaryDir dir;

    struct Outcome
    {
        int code;
        QString out;
        QString err;
    };

    // Both password variables are removed from the inherited environment first, so values from the
    // calling shell never reach the host. They are then set to fresh random secrets only when
    // withPasswords is true.
    Outcome run(const QStringList &args, bool withPasswords = true,
                const QString &program = QStringLiteral(PREEMBARQUE_HOST_PATH))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"PREEMBARQUE_PASSWORD"_s);
        env.remove(u"PREEMBARQUE_ROLE_PASSWORD"_s);
        if (withPasswords) {
            env.insert(u"PREEMBARQUE_PASSWORD"_s, randomSecret());
            env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, randomSecret());
        }
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Waits up to 60 seconds. The exit code and both streams are read after the wait, and the
        // streams are decoded as UTF-8.
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void badCommandLinesShowUsage_data()
    {
        // Each row is a command line the host must refuse with exit code 2 and its usage text on
        // stderr.
        QTest::addColumn<QStringList>("args");
        QTest::addRow("no command") << QStringList();
        QTest::addRow("unknown command") << QStringList{u"frobnicate"_s};
        QTest::addRow("no path") << QStringList{u"demo-db"_s};
        QTest::addRow("scale zero") << QStringList{u"demo-db"_s, u"x.db"_s, u"--scale"_s, u"0"_s};
        QTest::addRow("scale not a number") << QStringList{u"demo-db"_s, u"x.db"_s, u"--scale"_s, u"big"_s};
        // scale * 3 would overflow; far beyond any demo anyway.
        QTest::addRow("scale beyond the bound") << QStringList{u"demo-db"_s, u"x.db"_s, u"--scale"_s, u"2147483647"_s};
        // 10001 is one past the upper bound of 10000 named in the error message.
        QTest::addRow("scale just beyond") << QStringList{u"demo-db"_s, u"x.db"_s, u"--scale"_s, u"10001"_s};
        QTest::addRow("option without value") << QStringList{u"demo-db"_s, u"x.db"_s, u"--seed"_s};
        QTest::addRow("unknown option") << QStringList{u"demo-db"_s, u"x.db"_s, u"--force"_s};
        QTest::addRow("two paths") << QStringList{u"demo-db"_s, u"x.db"_s, u"y.db"_s};
    }

    void badCommandLinesShowUsage()
    {
        QFETCH(QStringList, args);
        const Outcome o = run(args);
        QCOMPARE(o.code, 2);
        QVERIFY2(o.err.contains(u"uso: preembarque "_s), qPrintable(o.err));
        // Checks that no x.db file appears in the test folder after the refused command.
        QVERIFY(!QFile::exists(dir.filePath(u"x.db"_s)));
        const qsizetype scale = args.indexOf(u"--scale"_s);
        // Only --scale rows with a number above 1 must also name the allowed range. "0" and "big"
        // both give 0 from toLongLong, so they are checked for the usage text alone, while "10001"
        // and "2147483647" are checked for the range message too.
        if (scale >= 0 && args.value(scale + 1).toLongLong() > 1)
            QVERIFY2(o.err.contains(u"--scale precisa de um número inteiro de 1 a 10000"_s), qPrintable(o.err));
    }

    void refusesWithoutPasswords()
    {
        const QString path = dir.filePath(u"nopass.db"_s);
        // Without the password variables the host exits with 1, names the missing variable and
        // creates no file.
        const Outcome o = run({u"demo-db"_s, path}, false);
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.contains(u"PREEMBARQUE_PASSWORD"_s), qPrintable(o.err));
        QVERIFY(!QFile::exists(path));
    }

    void writesOnceAndNeverOverwrites()
    {
        const QString path = dir.filePath(u"plant.db"_s);
        const Outcome first = run({u"demo-db"_s, path, u"--user"_s, u"ana"_s, u"--seed"_s, u"5"_s});
        QCOMPARE(first.code, 0);
        // The --user value "ana" must appear upper-cased as "ANA" in the printed summary.
        QVERIFY2(first.out.contains(u"usuário \"ANA\""_s), qPrintable(first.out));
        QVERIFY(first.out.contains(u"sqlite:"_s + QFileInfo(path).absoluteFilePath()));
        QVERIFY(first.out.contains(u"MERCADO INTERNO  tipo I"_s));
        // Password hashes and every plant row: readable by the file's owner only, and said so.
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY2(first.out.contains(u"(modo 0600)"_s), qPrintable(first.out));
        // Size and modification time are recorded so the second run can be shown to leave the file
        // untouched.
        const qint64 size = QFileInfo(path).size();
        const QDateTime modified = QFileInfo(path).lastModified();

        // Running again on an existing path must fail with 1 rather than overwrite the file.
        const Outcome second = run({u"demo-db"_s, path});
        QCOMPARE(second.code, 1);
        QVERIFY2(second.err.contains(u"já existe"_s), qPrintable(second.err));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QFileInfo(path).lastModified(), modified);

        // A directory given as the path, and a path whose folder does not exist, both exit with 1.
        const Outcome intoDirectory = run({u"demo-db"_s, dir.path()});
        QCOMPARE(intoDirectory.code, 1);
        const Outcome missingFolder = run({u"demo-db"_s, dir.filePath(u"no/such/plant.db"_s)});
        QCOMPARE(missingFolder.code, 1);
        QVERIFY2(missingFolder.err.contains(u"a pasta não existe"_s), qPrintable(missingFolder.err));
    }

    // The host program hands the command to the demo generator beside it (or in libexec,
    // tst_install): a host copied away from it says so and writes nothing.
    void hostWithoutTheGeneratorSaysSo()
    {
        // The copied host sits in the test folder, where no generator program lies beside it.
        const QString host = dir.filePath(u"preembarque"_s);
        QVERIFY(QFile::copy(QStringLiteral(PREEMBARQUE_HOST_PATH), host));
        const QString path = dir.filePath(u"alone.db"_s);
        const Outcome o = run({u"demo-db"_s, path}, true, host);
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.startsWith(u"preembarque: o programa que grava o banco de demonstração não foi encontrado"_s),
                 qPrintable(o.err));
        // The error must name the path it searched, which is the generator's name in the folder of
        // the copied host.
        QVERIFY2(o.err.contains(dir.filePath(u"preembarque-demodb"_s)), qPrintable(o.err));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TstDemoDbCommand)
#include "tst_demodbcommand.moc"
