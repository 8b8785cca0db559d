// The preview's text search: Ctrl+F and the menu entry open the find bar with the
// report's default search text as placeholder, F3 and Shift+F3 walk the matches round
// the report from the page shown, the highlight stays on its page, "not found" shows in
// the bar, Esc closes the bar only, and the outline hands the keyboard back to the page.
#include "common/formatsettings.h"
#include "framework/messagedialog.h"
#include "framework/previewfindbar.h"
#include "framework/systembeep.h"
#include "framework/tcf_preview7.h"
#include "framework/tnumedit.h"
#include "pagedreport.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/progressivelayout.h"
#include "reportengine/report.h"
#include "reportengine/reportarchive.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportgroup.h"
#include "reportengine/tppviewer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
using PagedReport = BasicPagedReport<>;
} // namespace

// Qt Test runs each private slot below as a test, calling initTestCase once before them all and
// cleanup after each test function and each data row, so every test builds its own report and
// preview window.
class tst_PreviewFindBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void ctrlFOpensAnEmptyBoxWithThePlaceholder_data();
    void ctrlFOpensAnEmptyBoxWithThePlaceholder();
    void matchesGoRoundTheReport_data();
    void matchesGoRoundTheReport();
    void searchStartsFromThePageShown();
    void highlightStaysOnItsPage();
    void notFoundShowsInTheBar();
    void lettersMatchWithOrWithoutAccents_data();
    void lettersMatchWithOrWithoutAccents();
    void escapeClosesTheBarNotTheWindow();
    void searchReachesPagesNotLaidOutYet();
    void damagedArchivePageIsShownNotThrown();
    void reportWithoutTextSearchHasNoFindBar();
    void outlineClickLeavesPagingKeysWorking();

private:
    void open(int pages, bool outline = false, bool search = true);
    QStringList walk(const QString &text, int steps, Qt::KeyboardModifiers mods);

    std::unique_ptr<PagedReport> m_report;
    TCF_Preview7 *m_window = nullptr;
    QStringList m_messages;
};

void tst_PreviewFindBar::initTestCase()
{
    // initTestCase runs only once, so these Brazilian format settings, the silent beep and the
    // message capture stay in force for every test in the run.
    FormatSettings::current() = FormatSettings::brazilian();
    SystemBeep::setHandler([] {});
    // Message-box text is collected instead of shown, so notFoundShowsInTheBar can require that no
    // message appeared and damagedArchivePageIsShownNotThrown can require exactly one.
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) { m_messages << text; });
}

void tst_PreviewFindBar::cleanup()
{
    // The window is deleted before the report is reset because setReport was given a raw pointer
    // into m_report; resetting first would leave the window holding a pointer to a freed report.
    delete m_window;
    m_window = nullptr;
    m_report.reset();
    m_messages.clear();
}

void tst_PreviewFindBar::open(int pages, bool outline, bool search)
{
    // The outline and text-search flags are set on the report's output before the window is given
    // the report.
    m_report = std::make_unique<PagedReport>(pages);
    m_report->report.output().outlineVisible = outline;
    m_report->report.output().textSearchEnabled = search;
    m_window = new TCF_Preview7;
    // A fixed size keeps the viewer's layout and scale the same from run to run, which the pixel
    // arithmetic in highlightStaysOnItsPage depends on.
    m_window->resize(941, 658);
    m_window->setReport(&m_report->report);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Every test that uses open relies on focus starting in the page-number editor, since walk and
    // the key tests send their keys to the focused widget.
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
}

// Types `text` in the bar, then presses F3 (with `mods`) `steps` times; the page and
// the highlighted text after each press.
QStringList tst_PreviewFindBar::walk(const QString &text, int steps, Qt::KeyboardModifiers mods)
{
    // Ctrl+F goes to whatever has focus, normally the page editor after open; it moves focus into
    // the find box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    // No Return is pressed, so the first F3 below performs the first search.
    QTest::keyClicks(m_window->FindBar()->textBox(), text);
    TppViewer *viewer = m_window->ppViewer1();
    QStringList seen;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, mods);
        const PageModelPtr pages = viewer->pages();
        QString found;
        // AbsolutePageNo is 1-based while texts takes a 0-based index. When no text box equals the
        // highlight, found stays empty, giving entries such as "1:".
        for (const PageText &t : pages->texts(viewer->AbsolutePageNo() - 1))
            if (t.box == viewer->highlight())
                found = t.text;
        // For example, a match on the tenth page records "10:Produto 10".
        seen << u"%1:%2"_s.arg(viewer->AbsolutePageNo()).arg(found);
    }
    return seen;
}

void tst_PreviewFindBar::ctrlFOpensAnEmptyBoxWithThePlaceholder_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Ctrl+F") << false;
    QTest::newRow("menu entry") << true;
}

void tst_PreviewFindBar::ctrlFOpensAnEmptyBoxWithThePlaceholder()
{
    QFETCH(bool, fromMenu);
    open(3);
    PreviewFindBar *bar = m_window->FindBar();
    QVERIFY(!bar->isVisible());
    QAction *entry = nullptr;
    for (QAction *a : m_window->PopupMenu1()->actions())
        if (a->text() == u"Localizar texto"_s)
            entry = a;
    QVERIFY(entry);
    QCOMPARE(entry->shortcut(), QKeySequence(u"Ctrl+F"_s));
    if (fromMenu)
        entry->trigger();
    else
        QTest::keyClick(m_window->NumEdit1(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->textBox());
    // The box is empty and only shows the report's default search text as a placeholder, so the
    // typing below is not appended to it.
    QCOMPARE(bar->textBox()->placeholderText(), u"<FindText>"_s);
    // Typing starts from an empty box.
    QTest::keyClicks(bar->textBox(), u"Produto 2"_s);
    QCOMPARE(bar->textBox()->text(), u"Produto 2"_s);
    // With three pages, "Produto 2" matches only page 2, so Return moves the viewer and the page
    // editor to 2 and the label reads one match of one.
    QTest::keyClick(bar->textBox(), Qt::Key_Return);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 2);
    QCOMPARE(m_window->NumEdit1()->Value(), 2.0);
    QCOMPARE(bar->resultLabel()->text(), u"1 de 1"_s);
}

void tst_PreviewFindBar::matchesGoRoundTheReport_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("seen");
    // With 12 pages, "produto 1" matches Produto 1, 10, 11 and 12 regardless of case. Starting on
    // page 1, F3 first lands on page 1 itself, then goes to 10, 11 and 12, and wraps back to 1.
    QTest::newRow("F3") << int(Qt::NoModifier)
                        << QStringList{u"1:Produto 1"_s, u"10:Produto 10"_s, u"11:Produto 11"_s,
                                       u"12:Produto 12"_s, u"1:Produto 1"_s};
    // Shift+F3 also lands first on page 1, then walks backward and wraps to 12, then 11, then 10,
    // and returns to 1.
    QTest::newRow("Shift+F3") << int(Qt::ShiftModifier)
                              << QStringList{u"1:Produto 1"_s, u"12:Produto 12"_s, u"11:Produto 11"_s,
                                             u"10:Produto 10"_s, u"1:Produto 1"_s};
}

void tst_PreviewFindBar::matchesGoRoundTheReport()
{
    QFETCH(int, modifiers);
    QFETCH(QStringList, seen);
    open(12);
    QCOMPARE(walk(u"produto 1"_s, 5, Qt::KeyboardModifiers(modifiers)), seen);
}

void tst_PreviewFindBar::searchStartsFromThePageShown()
{
    open(12);
    // Starting on page 11, the first match is page 11 itself, not page 1.
    m_window->ppViewer1()->GotoPage(11);
    QCOMPARE(walk(u"Produto 1"_s, 2, Qt::NoModifier), (QStringList{u"11:Produto 11"_s, u"12:Produto 12"_s}));
    // Paging away from the match starts the next search there.
    m_window->ppViewer1()->GotoPage(5);
    // A backward search from page 5 skips pages 4 to 2 and lands on page 1. It does not go back
    // from page 12, where the last match was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 1);
}

void tst_PreviewFindBar::highlightStaysOnItsPage()
{
    open(3);
    walk(u"Produto 2"_s, 1, Qt::NoModifier);
    TppViewer *viewer = m_window->ppViewer1();
    QCOMPARE(viewer->AbsolutePageNo(), 2);
    const QRectF box = viewer->highlight();
    QVERIFY(!box.isNull());
    // The highlight's colour shows on the page grab at the match, and not on page 3.
    const auto tinted = [viewer, box] {
        const QImage shot = viewer->viewport()->grab().toImage();
        const double s = viewer->scale();
        const QSize page(qRound(viewer->pages()->pageSize().width() * s), 0);
        // If the page plus dead space on both sides fits in the viewport, the page is centred;
        // otherwise it starts at the dead space minus the horizontal scroll position.
        const int x0 = page.width() + 2 * viewer->deadSpace() < viewer->viewport()->width()
                           ? (viewer->viewport()->width() - page.width()) / 2
                           : viewer->deadSpace() - viewer->scrollBox().horzScrollBar().position();
        const int y0 = viewer->deadSpace() - viewer->scrollBox().vertScrollBar().position();
        const QPoint at(x0 + int((box.right() - 1) * s), y0 + int(box.center().y() * s));
        // The grab is in device pixels, so the logical point is multiplied by the image's pixel
        // ratio. A pixel counts as tinted when its blue value is more than 40 below its red value.
        const QColor c = shot.pixelColor(at * shot.devicePixelRatio());
        return c.blue() < c.red() - 40;
    };
    QVERIFY(tinted());
    viewer->NextPage();
    // After moving to page 3, the same screen point must show no tint, so the highlight is drawn
    // only on the page of its match.
    QVERIFY(!tinted());
}

void tst_PreviewFindBar::notFoundShowsInTheBar()
{
    open(3);
    walk(u"Produto 2"_s, 1, Qt::NoModifier);
    PreviewFindBar *bar = m_window->FindBar();
    // Selecting everything makes the typed text replace "Produto 2" instead of being appended to
    // it.
    bar->textBox()->selectAll();
    QTest::keyClicks(bar->textBox(), u"Expedicao"_s);
    // findNext returns false when nothing matches. After that the label shows the verdict, the
    // highlight is cleared, the viewer stays on page 2 and no message box is raised.
    QVERIFY(!bar->findNext());
    QCOMPARE(bar->resultLabel()->text(), u"Texto não encontrado"_s);
    QVERIFY(m_window->ppViewer1()->highlight().isNull());
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 2);
    QVERIFY(m_messages.isEmpty());
    // Typing again clears the verdict.
    QTest::keyClick(bar->textBox(), Qt::Key_Backspace);
    QVERIFY(bar->resultLabel()->text().isEmpty());
}

void tst_PreviewFindBar::lettersMatchWithOrWithoutAccents_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accentSensitive");
    QTest::addColumn<QStringList>("seen");  // page and highlighted text after each F3
    // "1:" means the viewer stayed on page 1 with nothing highlighted.
    const QString none = u"1:"_s;
    // Each of the three pages holds one row. Without accent sensitivity, and ignoring case, "acem"
    // matches page 1 and page 3, and the third F3 wraps back to page 1.
    QTest::addRow("plain finds accented") << u"acem"_s << false << QStringList{u"1:ACÉM"_s, u"3:acem moído"_s, u"1:ACÉM"_s};
    QTest::addRow("accented finds plain") << u"ACÉM"_s << false << QStringList{u"1:ACÉM"_s, u"3:acem moído"_s};
    QTest::addRow("cedilla and tilde") << u"acucar pao"_s << false << QStringList{u"2:AÇÚCAR PÃO"_s};
    // With accent sensitivity, "acem" no longer matches "ACÉM", so the only match is on page 3 and
    // the second F3 stays there.
    QTest::addRow("told apart: plain") << u"acem"_s << true << QStringList{u"3:acem moído"_s, u"3:acem moído"_s};
    QTest::addRow("told apart: accented") << u"ACÉM"_s << true << QStringList{u"1:ACÉM"_s, u"1:ACÉM"_s};
    // "pao" differs from "PÃO" only by an accent, so nothing is found.
    QTest::addRow("told apart: none") << u"pao"_s << true << QStringList{none};
}

void tst_PreviewFindBar::lettersMatchWithOrWithoutAccents()
{
    QFETCH(QString, typed);
    QFETCH(bool, accentSensitive);
    QFETCH(QStringList, seen);
    // The report is built here rather than through open, so that its pipeline rows can be replaced
    // before the window takes the report.
    m_report = std::make_unique<PagedReport>(3);
    m_report->pipeline.setRows({u"grupo"_s, u"texto"_s},
                               {{1, u"ACÉM"_s}, {2, u"AÇÚCAR PÃO"_s}, {3, u"acem moído"_s}});
    m_window = new TCF_Preview7;
    m_window->resize(941, 658);
    m_window->setReport(&m_report->report);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    PreviewFindBar *bar = m_window->FindBar();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bar->accentsBox()->text(), u"Diferenciar &acentos"_s);
    QVERIFY(!bar->accentsBox()->isChecked());
    if (accentSensitive)
        QTest::mouseClick(bar->accentsBox(), Qt::LeftButton, {}, QPoint(5, bar->accentsBox()->height() / 2));
    QCOMPARE(bar->accentsBox()->isChecked(), accentSensitive);
    QCOMPARE(QApplication::focusWidget(), bar->textBox());
    QCOMPARE(walk(typed, int(seen.size()), Qt::NoModifier), seen);
}

void tst_PreviewFindBar::escapeClosesTheBarNotTheWindow()
{
    open(3);
    walk(u"Produto 3"_s, 1, Qt::NoModifier);
    QTest::keyClick(m_window->FindBar()->textBox(), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->FindBar()->isVisible());
    QVERIFY(m_window->ppViewer1()->highlight().isNull());
    // Closing the bar clears the highlight and returns focus to the page editor, while the window
    // stays open.
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
    // F3 with the bar closed finds the last text again; Esc then closes the window.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Home, Qt::ControlModifier);
    // After Ctrl+Home, F3 with the bar closed repeats the last search and finds "Produto 3" on
    // page 3.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_F3);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 3);
    // With the bar already closed, Escape reaches the window and closes it.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

void tst_PreviewFindBar::damagedArchivePageIsShownNotThrown()
{
    // A three-page archive with one byte of page 2 flipped: the search reads every page.
    const QString path = QFINDTESTDATA("../../fuzz/corpus/fuzz_archive_preview/regression-find-over-damaged-page");
    // QFINDTESTDATA returns an empty string when the file cannot be found.
    QVERIFY(!path.isEmpty());
    const PageModelPtr pages = ReportArchive::open(path);
    TppViewer viewer;
    // A standalone viewer and bar are used here, without any window.
    PreviewFindBar bar(&viewer);
    viewer.setPages(pages);
    bar.show();
    bar.textBox()->setText(u"a"_s);
    // Return starts a search that reads every page. The damaged page must produce a single message
    // mentioning the damage, and the failing text is printed if that check fails.
    QTest::keyClick(bar.textBox(), Qt::Key_Return);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(u"danificado"_s), qPrintable(m_messages.first()));
}

void tst_PreviewFindBar::searchReachesPagesNotLaidOutYet()
{
    // A page per turn of the event loop: far from the end when the search starts.
    ProgressiveLayout::setSlicesForTesting(0, 0);
    // The scope guard restores the slice settings even when a QVERIFY below returns early.
    const auto restore = qScopeGuard([] { ProgressiveLayout::setSlicesForTesting(10, 40); });
    open(3000);
    TppViewer *viewer = m_window->ppViewer1();
    // The test only proves something if layout is still unfinished when the search starts.
    QVERIFY(!viewer->pagesComplete());
    // Among 3000 pages, "Produto 2999" matches only page 2999.
    walk(u"Produto 2999"_s, 1, Qt::NoModifier);
    QCOMPARE(viewer->AbsolutePageNo(), 2999);
    QCOMPARE(m_window->FindBar()->resultLabel()->text(), u"1 de 1"_s);
}

void tst_PreviewFindBar::reportWithoutTextSearchHasNoFindBar()
{
    open(3, false, false);
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_F, Qt::ControlModifier);
    // With text search disabled in the report, Ctrl+F neither shows the bar nor moves focus.
    QVERIFY(!m_window->FindBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
}

void tst_PreviewFindBar::outlineClickLeavesPagingKeysWorking()
{
    open(4, true);
    QTreeWidget *outline = m_window->ppViewer1()->outlineView();
    QVERIFY(outline->isVisible());
    QTreeWidgetItem *third = nullptr;
    // UserRole holds a 0-based page index, so 2 is the third page; !third keeps the first item
    // found with it.
    for (QTreeWidgetItemIterator it(outline); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 2 && !third)
            third = *it;
    QVERIFY(third);
    // The item is scrolled into view so that its visual rectangle lies inside the viewport when
    // clicked.
    outline->scrollToItem(third);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(third).center());
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 3);
    // After the outline click, focus must be back in the page editor, so that Ctrl+End pages to
    // the last page.
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 4);
}

// QTEST_MAIN creates the application object and runs every test slot in this class.
QTEST_MAIN(tst_PreviewFindBar)
#include "tst_previewfindbar.moc"
