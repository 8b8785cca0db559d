// Reading the host connection text block and storing it in the main connection.
#include "module/hostblock.h"

#include "common/moduleerror.h"
#include "data/connection.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHostBlock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBlock_data();
    void readsBlock();
    void nullBlockReadsEmpty();
    void storesTrimmedValuesAndCompany();
    void emptyCompanyRemovesTheParameter();
    void defaultCompanyMustBeACompanyCode_data();
    void defaultCompanyMustBeACompanyCode();
};

void TestHostBlock::readsBlock_data()
{
    // Each row gives a raw block and the four values the reader must return. A null QString means
    // the key was not found or gave no usable value.
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("company");

    QTest::addRow("crlf") << "SERVER NAME=plant\r\nUSER NAME=ana\r\nPASSWORD=x1\r\nDEFAULT COMPANY=12\r\n"_ba
                          << u"plant"_s << u"ana"_s << u"x1"_s << u"12"_s;
    QTest::addRow("lf only") << "SERVER NAME=plant\nUSER NAME=ana\nPASSWORD=x1\nDEFAULT COMPANY=12"_ba
                             << u"plant"_s << u"ana"_s << u"x1"_s << u"12"_s;
    // A lone CR, an LF and a CRLF each end a line, and the empty lines between them are skipped.
    QTest::addRow("lone cr and mixed") << "SERVER NAME=plant\rUSER NAME=ana\n\r\nPASSWORD=x1\r\rDEFAULT COMPANY=12"_ba
                                       << u"plant"_s << u"ana"_s << u"x1"_s << u"12"_s;
    QTest::addRow("lower-case keys") << "server name=plant\r\nUser Name=ana\r\npassword=x1\r\ndefault company=3"_ba
                                     << u"plant"_s << u"ana"_s << u"x1"_s << u"3"_s;
    // Only the first = separates the key from the value, so the value keeps its later = signs, as
    // in "a=b==c".
    QTest::addRow("password with =") << "PASSWORD=a=b==c\r\n"_ba << QString() << QString() << u"a=b==c"_s << QString();
    // The key text must match exactly, blanks included. A blank before the =, a doubled inner
    // blank or a leading blank on " USER NAME" makes the line match no known key.
    QTest::addRow("blank before = is another key") << "SERVER NAME =plant\r\n"_ba
                                                   << QString() << QString() << QString() << QString();
    QTest::addRow("blank inside the key counts") << "SERVER  NAME=plant\r\n USER NAME=ana"_ba
                                                 << QString() << QString() << QString() << QString();
    // When a key repeats, even in a different case, the first line wins and the later one is
    // ignored.
    QTest::addRow("first occurrence wins") << "SERVER NAME=first\r\nserver name=second\r\n"_ba
                                           << u"first"_s << QString() << QString() << QString();
    // The reader keeps the blanks around values. Trimming happens only in applyTo, as
    // storesTrimmedValuesAndCompany shows.
    QTest::addRow("values untrimmed by the reader") << "USER NAME= ana \r\nDEFAULT COMPANY= 7 "_ba
                                                    << QString() << u" ana "_s << QString() << u" 7 "_s;
    QTest::addRow("lines without = and other keys") << "garbage\r\nSERVER NAME\r\nOTHER=1\r\nUSER NAME=ana"_ba
                                                    << QString() << u"ana"_s << QString() << QString();
    QTest::addRow("empty") << QByteArray() << QString() << QString() << QString() << QString();
    // An empty first value still counts as the first occurrence. The later "late" is therefore
    // ignored and the result is a null string.
    QTest::addRow("empty value") << "SERVER NAME=\r\nSERVER NAME=late"_ba
                                 << QString() << QString() << QString() << QString();
    QTest::addRow("utf-8 text") << "PASSWORD=ção€\r\n"_ba << QString() << QString() << u"ção€"_s << QString();
    // Bad bytes do not stop the reading. The line with bytes before its = matches no key, and the
    // dangling \xc3 after "ana" decodes to U+FFFD.
    QTest::addRow("binary bytes") << "\x01\xff\xfe=\x80\r\nUSER NAME=ana\xc3\r\n\x7f"_ba
                                  << QString() << u"ana\uFFFD"_s << QString() << QString();

    // A 1 MB block of 'x' with one line break at offset 500000. The key that follows the long
    // lines must still be found.
    QByteArray huge(1024 * 1024, 'x');
    huge.replace(500000, 2, "\r\n");
    QTest::addRow("1 MB") << (huge + "\r\nSERVER NAME=plant\r\n"_ba) << u"plant"_s << QString()
                          << QString() << QString();
}

void TestHostBlock::readsBlock()
{
    QFETCH(QByteArray, block);
    const HostBlock b = HostBlock::fromLocal8Bit(block.constData());
    QTEST(b.value(HostBlock::ServerName), "server");
    QTEST(b.value(HostBlock::UserName), "user");
    QTEST(b.value(HostBlock::Password), "password");
    QTEST(b.value(HostBlock::DefaultCompany), "company");
}

void TestHostBlock::nullBlockReadsEmpty()
{
    // A null pointer is accepted and yields empty values instead of failing.
    const HostBlock b = HostBlock::fromLocal8Bit(nullptr);
    QVERIFY(b.value(HostBlock::ServerName).isEmpty());
    QVERIFY(b.value(HostBlock::Password).isEmpty());
}

void TestHostBlock::storesTrimmedValuesAndCompany()
{
    Connection connection;
    // applyTo trims the server, the user (tab included) and the password, and the password keeps
    // its inner =. DEFAULT COMPANY is stored as " 12 ", untrimmed.
    HostBlock::parse(u"SERVER NAME= sqlite:/x.db \nUSER NAME=\tana \nPASSWORD= p=q \nDEFAULT COMPANY= 12 "_s)
        .applyTo(connection);
    QCOMPARE(connection.database(), u"sqlite:/x.db"_s);
    QCOMPARE(connection.userName(), u"ana"_s);
    QCOMPARE(connection.param(Connection::PasswordParam), u"p=q"_s);
    QCOMPARE(connection.param(u"DEFAULT COMPANY"_s), u" 12 "_s);
}

void TestHostBlock::emptyCompanyRemovesTheParameter()
{
    Connection connection;
    // A second block without DEFAULT COMPANY removes the parameter set by the first one. Its
    // SERVER NAME replaces the database.
    HostBlock::parse(u"DEFAULT COMPANY=12"_s).applyTo(connection);
    QVERIFY(connection.hasParam(u"DEFAULT COMPANY"_s));
    HostBlock::parse(u"SERVER NAME=other"_s).applyTo(connection);
    QVERIFY(!connection.hasParam(u"DEFAULT COMPANY"_s));
    QCOMPARE(connection.database(), u"other"_s);
}

// A number that is no company code would start the session with a company nobody chose;
// text that is no number at all starts it with company 0, as a missing key does.
void TestHostBlock::defaultCompanyMustBeACompanyCode_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("accepted");
    // Accepted means an integer from 0 to 9999. Blanks and leading zeros are allowed, and a
    // missing key or plain letters are also accepted.
    QTest::addRow("digits") << u"12"_s << true;
    QTest::addRow("blanks around") << u" 7 "_s << true;
    QTest::addRow("leading zeros") << u"0012"_s << true;
    QTest::addRow("largest code") << u"9999"_s << true;
    QTest::addRow("missing") << QString() << true;
    QTest::addRow("letters only") << u"abc"_s << true;
    QTest::addRow("NaN") << u"NaN"_s << false;
    QTest::addRow("infinity") << u"-inf"_s << false;
    QTest::addRow("beyond a double") << u"1e999"_s << false;
    QTest::addRow("negative") << u"-7"_s << false;
    QTest::addRow("plus sign") << u"+7"_s << false;
    QTest::addRow("decimal comma") << u"1,5"_s << false;
    QTest::addRow("decimal point") << u"1.0"_s << false;
    // 10000 is one past the largest code, 9999.
    QTest::addRow("beyond the column") << u"10000"_s << false;
    QTest::addRow("beyond 64 bits") << u"99999999999999999999999"_s << false;
    QTest::addRow("digits and letters") << u"12a"_s << false;
}

void TestHostBlock::defaultCompanyMustBeACompanyCode()
{
    QFETCH(QString, company);
    QFETCH(bool, accepted);
    // The company text goes after the last key, so a null QString leaves "DEFAULT COMPANY=" with
    // an empty value.
    const HostBlock block = HostBlock::parse(u"SERVER NAME=x\r\nDEFAULT COMPANY="_s + company);
    try {
        // A rejection is signalled by a thrown ModuleError. An accepted row must not throw, and a
        // rejected row must throw.
        block.checkDefaultCompany();
        QVERIFY2(accepted, "accepted");
    } catch (const ModuleError &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        // The message quotes the trimmed input, so for " 7 " it would show "7".
        QCOMPARE(e.message(), u"Empresa inválida: %1 (use um número inteiro de 0 a 9999). O valor veio de "
                              u"DEFAULT COMPANY, no bloco de conexão."_s.arg(company.trimmed()));
    }
}

QTEST_GUILESS_MAIN(TestHostBlock)
#include "tst_hostblock.moc"
