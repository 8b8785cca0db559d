// The database's error texts as a clerk reads them: known Oracle codes in Portuguese with
// the code kept, everything else untouched.
#include "data/databasemessage.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDatabaseMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownCodesReadAsPortugueseSentences_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // A known code becomes a Portuguese sentence that ends with the code in parentheses.
        const QString logonDenied = u"Usuário ou senha inválidos; acesso negado (ORA-01017)"_s;
        QTest::addRow("embedded login") << u"ORA-01017: invalid username/password; logon denied"_s
                                        << logonDenied;
        // Oracle's client ends its texts with a line break.
        QTest::addRow("Oracle login") << u"ORA-01017: invalid username/password; logon denied\n"_s
                                      << logonDenied;
        // The quoted role name is kept without its quotes; when no name is given it is left out of
        // the sentence.
        QTest::addRow("role names itself")
            << u"ORA-01979: missing or invalid password for role 'KERVA_USER'"_s
            << u"Senha do papel KERVA_USER ausente ou inválida; o papel não foi ativado (ORA-01979)"_s;
        QTest::addRow("role without a name")
            << u"ORA-01979: missing or invalid password for role"_s
            << u"Senha do papel ausente ou inválida; o papel não foi ativado (ORA-01979)"_s;
        // Each line is translated on its own and the line break is kept. The unknown ORA-06512
        // line stays as it was.
        QTest::addRow("each line of a stack")
            << u"ORA-01722: invalid number\nORA-06512: at line 1"_s
            << u"Número inválido (ORA-01722)\nORA-06512: at line 1"_s;
        QTest::addRow("unknown code") << u"ORA-99999: something new"_s << u"ORA-99999: something new"_s;
        // A code that does not start the text is left alone, as are texts with no code.
        QTest::addRow("code inside a sentence")
            << u"Falha: ORA-01017 seen earlier"_s << u"Falha: ORA-01017 seen earlier"_s;
        QTest::addRow("engine's own text") << u"database is locked"_s << u"database is locked"_s;
    }

    void knownCodesReadAsPortugueseSentences()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(readableDatabaseMessage(message), expected);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseMessage)
#include "tst_databasemessage.moc"
