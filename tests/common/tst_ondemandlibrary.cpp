// A library loaded on first use: its functions when it and they are there, and a message
// naming the file or the functions when not.
#include "common/ondemandlibrary.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestOnDemandLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bindsTheLibrarysFunctions();
    void saysWhyItCannotBeUsed_data();
    void saysWhyItCannotBeUsed();
};

// zlib is on every machine the module runs on; its version function needs no set-up.
void TestOnDemandLibrary::bindsTheLibrarysFunctions()
{
    OnDemandLibrary library(u"z"_s, 1);
    const char *(*version)() = nullptr;
    library.bind(version, "zlibVersion");
    QVERIFY2(library.error().isEmpty(), qPrintable(library.error()));
    QVERIFY(version);
    QCOMPARE(QByteArray(version()).left(2), QByteArray("1."));
}

void TestOnDemandLibrary::saysWhyItCannotBeUsed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("error");
    QTest::addRow("library not installed")
        << u"pe-not-installed"_s << 3 << QStringList{u"zlibVersion"_s} << QStringList()
        << u"A biblioteca libpe-not-installed.so.3 não pôde ser carregada: "_s;
    QTest::addRow("functions missing")
        << u"z"_s << 1 << QStringList{u"zlibVersion"_s, u"pe_no_such_function"_s, u"pe_nor_this_one"_s}
        << QStringList{u"zlibVersion"_s}
        << u"A biblioteca libz.so.1 instalada não tem as funções pe_no_such_function, pe_nor_this_one."_s;
}

void TestOnDemandLibrary::saysWhyItCannotBeUsed()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, found);
    QFETCH(QString, error);
    OnDemandLibrary library(name, version);
    for (const QString &symbol : symbols) {
        void (*function)() = reinterpret_cast<void (*)()>(&qt_noop);
        library.bind(function, symbol.toLatin1().constData());
        QCOMPARE(function != nullptr, found.contains(symbol));
    }
    if (found.isEmpty()) {
        // The loader's own words follow.
        QVERIFY2(library.error().startsWith(error), qPrintable(library.error()));
        QVERIFY(library.error().size() > error.size());
    } else {
        QCOMPARE(library.error(), error);
    }
}

QTEST_GUILESS_MAIN(TestOnDemandLibrary)
#include "tst_ondemandlibrary.moc"
