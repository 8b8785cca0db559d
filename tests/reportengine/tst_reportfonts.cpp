// Report fonts: a real Arial or its metric stand-in found through fontconfig, every style
// registered, and a clear refusal naming the family when none is installed.
#include "common/moduleerror.h"
#include "reportengine/reportfonts.h"

#include <QFontInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class TestReportFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arialResolvesToAnInstalledFace_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addRow("regular") << false << false;
        QTest::addRow("bold") << true << false;
        QTest::addRow("italic") << false << true;
        QTest::addRow("bold italic") << true << true;
    }
    void arialResolvesToAnInstalledFace()
    {
        if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
            QSKIP("runs with the machine's own fontconfig set-up");
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        ReportFonts::ensureRegistered();
        const QString family = ReportFonts::resolveFamily(u"Arial"_s);
        const QStringList standIns = {u"Arial"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s};
        QVERIFY2(standIns.contains(family), qPrintable(family));
        QCOMPARE(ReportFonts::resolveFamily(u"MS Sans Serif"_s), family);
        // The face drawn is the registered one in the asked style, not Qt's substitute.
        const QFontInfo info(ReportFonts::font(u"Arial"_s, 10, bold, italic));
        QCOMPARE(info.family(), family);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.italic(), italic);
    }

    // Run with an empty fontconfig set-up (FONTCONFIG_FILE, see CMakeLists.txt).
    void missingFacesAreNamed()
    {
        if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
            QSKIP("needs an empty fontconfig set-up");
        try {
            ReportFonts::ensureRegistered();
            QFAIL("no face is installed, yet the fonts registered");
        } catch (const ModuleError &e) {
            QVERIFY2(e.message().contains(u"Arial"_s), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"Liberation Sans"_s), qPrintable(e.message()));
        }
        // Drawing an archive still works with Qt's own substitute.
        QCOMPARE(ReportFonts::resolveFamily(u"Arial"_s), u"Arial"_s);
    }
};

QTEST_MAIN(TestReportFonts)
#include "tst_reportfonts.moc"
