// Preview window: layout, generation on first focus, go to page, paging buttons and
// keys at page edges, zoom list, menu shortcuts, printing and failure handling.
#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "framework/messagedialog.h"
#include "framework/systembeep.h"
#include "framework/tcf_preview7.h"
#include "framework/tnumedit.h"
#include "pagedreport.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/printerdevice.h"
#include "reportengine/progressivelayout.h"
#include "reportengine/report.h"
#include "reportengine/reportarchive.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportsubreport.h"
#include "reportengine/tppviewer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// Fails the first `failures` generations, like a query that cannot open, and once on
// reaching row `failAtRow`, like a connection lost while the pages are laid out.
class FlakyPipeline : public MemoryPipeline
{
public:
    // Counts down: first() throws while it is above zero. The first N generations therefore fail
    // and the next one succeeds.
    int failures = 0;
    // -1 means off. It is cleared before the throw, so only the first pass through that row fails
    // and a retry runs to the end.
    int failAtRow = -1;
    void first() override
    {
        if (failures > 0) {
            --failures;
            throw ModuleError(u"ORA-03113: fim de arquivo no canal de comunicação"_s);
        }
        MemoryPipeline::first();
    }
    void next() override
    {
        MemoryPipeline::next();
        // Checked after moving, so the error comes on stepping onto the row, with the earlier rows
        // already read.
        if (position() == failAtRow) {
            failAtRow = -1;
            throw ModuleError(u"ORA-03114: não conectado ao ORACLE"_s);
        }
    }
};

// A report of `pages` pages, one group per page, without the outline.
struct PagedReport : BasicPagedReport<FlakyPipeline>
{
    // The outline is hidden so these tests see only the pages.
    explicit PagedReport(int pages) : BasicPagedReport(pages) { report.output().outlineVisible = false; }
};

// The viewer's current vertical scroll position; 0 is the top of the page.
int vpos(TppViewer *v) { return v->scrollBox().vertScrollBar().position(); }
// The largest vertical position: the scroll range less the visible height, which is the bottom of
// the current page.
int vbottom(TppViewer *v)
{
    const TppScrollBox box = v->scrollBox();
    return box.vertScrollBar().range() - box.clientHeight();
}
// The outline as the panel shows it: each node's title, indented two spaces a level.
QStringList outlineTexts(const TppViewer *viewer)
{
    QStringList texts;
    // A std::function rather than a plain lambda, so the walk can call itself for children.
    // Example: a root with a child and a grandchild gives "R", "  C", "    G".
    const std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        texts << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < viewer->outlineView()->topLevelItemCount(); ++i)
        walk(viewer->outlineView()->topLevelItem(i), 0);
    return texts;
}
} // namespace

// Each test builds its own report and window. Message boxes, beeps and print dialogs are caught by
// hooks set once in initTestCase.
class tst_Preview7 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void controlsHaveTheirCaptionsHintsAndPlaces_data();
    void controlsHaveTheirCaptionsHintsAndPlaces();
    void openingGeneratesOnceAndShowsFirstPage();
    void typedPageAndEnterGoesThere();
    void pagingButtonsFollowTheBox();
    void pageBoxGroupsThousandsOnlyWhileUnfocused();
    void pageBoxTakesAndShowsEveryPageNumber_data();
    void pageBoxTakesAndShowsEveryPageNumber();
    void pageKeysAtPageEdges_data();
    void pageKeysAtPageEdges();
    void homeEndAndArrows_data();
    void homeEndAndArrows();
    void zoomItems_data();
    void zoomItems();
    void menuShortcutsWorkFromAnyControl();
    void printShortcutPrintsTheReport();
    void badPageNumberShowsErrorAndKeepsPage_data();
    void badPageNumberShowsErrorAndKeepsPage();
    void generationErrorIsShownAndRetriedOnNextEntry();
    void laterPagesFollowAndTheirFailureIsShownAndRetried();
    void hiddenWindowLaysNoFurtherPagesOut();
    void executeIsModalAndEscapeEndsIt();
    void escapeWithTheZoomListOpenClosesOnlyTheList();
    void executePagesShowsAnOpenedArchive();
    void outlineAndCaptionShowTheReportsNames();
    void selectionWithoutRowsSaysSoInTheStatusLine();

private:
    void open(int pages);
    // Sends the key to whichever widget has the focus, as a user's key would go.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }

    // The window only points at this report, so cleanup deletes the window first.
    std::unique_ptr<PagedReport> m_report;
    TCF_Preview7 *m_window = nullptr;
    // Texts the MessageDialog hook recorded in place of showing a box.
    QStringList m_messages;
    // Number of calls to the print dialog hook in the current test.
    int m_printDialogs = 0;
    // Counted from Report::pagesGenerated.
    int m_generations = 0;
};

// Brazilian formats make page numbers group with '.' and decimals use ','. The beep is silenced
// and message boxes are recorded instead of shown. Each print dialog is counted and the hook
// returns false, so no test waits on a dialog.
void tst_Preview7::initTestCase()
{
    FormatSettings::current() = FormatSettings::brazilian();
    SystemBeep::setHandler([] {});
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) {
        m_messages << text;
    });
    PrinterDevice::setDialogHook([this](QPrinter &, int, QWidget *) {
        ++m_printDialogs;
        return false;
    });
}

// The hooks from initTestCase outlive each test, so their counters are reset per test.
void tst_Preview7::init()
{
    m_messages.clear();
    m_printDialogs = 0;
    m_generations = 0;
}

// The window goes first because it holds a pointer into the report.
void tst_Preview7::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_report.reset();
}

// Shows the window the way Execute does, without the modal loop.
void tst_Preview7::open(int pages)
{
    // Makes a fresh report on each call. The window is shown without the modal loop, so tests
    // drive it with events.
    m_report = std::make_unique<PagedReport>(pages);
    m_window = new TCF_Preview7;
    // A fixed size keeps page-width zoom and scroll ranges the same on every run.
    m_window->resize(941, 658);
    // Connected before setReport and show, so the generation at first showing is counted.
    connect(&m_report->report, &Report::pagesGenerated, m_window, [this] { ++m_generations; });
    m_window->setReport(&m_report->report);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Activation must give the focus to the page box. That entry into the box is what lays the
    // report out.
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
}

// An empty text or hint means the control must have none.
void tst_Preview7::controlsHaveTheirCaptionsHintsAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addRow("B_Sair") << u"B_Sair"_s << QRect(0, 2, 65, 50) << u"&Sair"_s << u"Fechar a janela"_s;
    QTest::addRow("B_Imprime") << u"B_Imprime"_s << QRect(65, 2, 65, 50) << u"&Imprime"_s
                               << u"Imprimir o relatório"_s;
    QTest::addRow("ToolButton7") << u"ToolButton7"_s << QRect(130, 2, 8, 50) << QString() << QString();
    QTest::addRow("Panel4") << u"Panel4"_s << QRect(138, 2, 543, 50) << QString() << QString();
    QTest::addRow("Panel2") << u"Panel2"_s << QRect(0, 0, 155, 49) << QString() << QString();
    QTest::addRow("SpeedButton3") << u"SpeedButton3"_s << QRect(7, 20, 25, 25) << QString() << u"Primeira página"_s;
    QTest::addRow("SpeedButton4") << u"SpeedButton4"_s << QRect(34, 20, 25, 25) << QString() << u"Página anterior"_s;
    QTest::addRow("NumEdit1") << u"NumEdit1"_s << QRect(61, 19, 34, 24) << u"1"_s << u"Ir para a página ..."_s;
    QTest::addRow("SpeedButton5") << u"SpeedButton5"_s << QRect(98, 20, 25, 25) << QString() << u"Próxima página"_s;
    QTest::addRow("SpeedButton6") << u"SpeedButton6"_s << QRect(125, 20, 25, 25) << QString() << u"Última página"_s;
    QTest::addRow("Panel3") << u"Panel3"_s << QRect(158, 0, 138, 49) << QString() << QString();
    QTest::addRow("AdrockComboBox1") << u"AdrockComboBox1"_s << QRect(7, 21, 124, 22)
                                     << u"Largura da Página"_s << u"Zoom"_s;
}

// A window with no report is enough, since only its layout is checked. Text is checked per kind of
// control: a tool button's text, a line edit's text, or a combo box's current item.
void tst_Preview7::controlsHaveTheirCaptionsHintsAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    TCF_Preview7 window;
    QCOMPARE(window.windowTitle(), u"Visualização"_s);
    auto *w = window.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->toolTip(), hint);
    if (auto *b = qobject_cast<QToolButton *>(w))
        QCOMPARE(b->text(), text);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        QCOMPARE(e->text(), text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        QCOMPARE(c->currentText(), text);
}

// Opening lays the report out once and shows page 1 at page width. Ctrl+Z moves the focus to the
// zoom list and Ctrl+G moves it back to the page box, and that re-entry within one showing does
// not lay the report out again. Hiding and showing again does, and it puts the zoom list back at
// its first item.
void tst_Preview7::openingGeneratesOnceAndShowsFirstPage()
{
    open(5);
    TppViewer *viewer = m_window->ppViewer1();
    QVERIFY(m_window->Executed());
    QCOMPARE(m_generations, 1);
    QCOMPARE(viewer->PageCount(), 5);
    QCOMPARE(viewer->AbsolutePageNo(), 1);
    QCOMPARE(viewer->zoomSetting(), TppViewer::ZoomSetting::PageWidth);
    QCOMPARE(viewer->deadSpace(), 30);
    QCOMPARE(m_window->AdrockComboBox1()->currentText(), u"Largura da Página"_s);
    QCOMPARE(m_window->NumEdit1()->Value(), 1.0);
    QVERIFY(!viewer->Status().isEmpty());
    QCOMPARE(m_window->L_Status()->text(), viewer->Status());

    // Leaving the box and coming back does not generate again within one showing.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->AdrockComboBox1());
    QTest::keyClick(m_window->AdrockComboBox1(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
    QCOMPARE(m_generations, 1);

    // A new showing generates again.
    m_window->hide();
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // QTRY, because the new generation may come after show returns.
    QTRY_COMPARE(m_generations, 2);
    QCOMPARE(m_window->AdrockComboBox1()->currentIndex(), 0);
}

// Enter goes to the typed page, keeps the focus in the box and shows no message.
void tst_Preview7::typedPageAndEnterGoesThere()
{
    open(5);
    QTest::keyClicks(m_window->NumEdit1(), u"3"_s);
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Return);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 3);
    QCOMPARE(m_window->NumEdit1()->text(), u"3"_s);
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
    QVERIFY(m_messages.isEmpty());

    // Leaving the box goes to the page too; beyond the last page is the viewer's business.
    m_window->NumEdit1()->selectAll();
    QTest::keyClicks(m_window->NumEdit1(), u"9"_s);
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    // The viewer limits 9 to the last page, 5, and the box is updated to match.
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 5);
    QCOMPARE(m_window->NumEdit1()->Value(), 5.0);
}

// SpeedButton5 goes to the next page, 4 to the previous, 6 to the last and 3 to the first. The box
// follows every move, including one made on the viewer directly.
void tst_Preview7::pagingButtonsFollowTheBox()
{
    open(5);
    TppViewer *viewer = m_window->ppViewer1();
    viewer->GotoPage(3);
    QCOMPARE(m_window->NumEdit1()->Value(), 3.0);
    QTest::mouseClick(m_window->SpeedButton5(), Qt::LeftButton);
    QCOMPARE(viewer->AbsolutePageNo(), 4);
    QCOMPARE(m_window->NumEdit1()->Value(), 4.0);
    QTest::mouseClick(m_window->SpeedButton4(), Qt::LeftButton);
    QCOMPARE(viewer->AbsolutePageNo(), 3);
    QTest::mouseClick(m_window->SpeedButton6(), Qt::LeftButton);
    QCOMPARE(viewer->AbsolutePageNo(), 5);
    QTest::mouseClick(m_window->SpeedButton3(), Qt::LeftButton);
    QCOMPARE(viewer->AbsolutePageNo(), 1);
    QCOMPARE(m_window->NumEdit1()->Value(), 1.0);
    // While the box has the focus its text is all selected, ready for a new number.
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
    QCOMPARE(m_window->NumEdit1()->selectedText(), u"1"_s);
}

// With Brazilian formats, 1000 shows as "1.000" while the box is unfocused. Focused, it shows
// plain digits, all selected, so a typed number replaces them.
void tst_Preview7::pageBoxGroupsThousandsOnlyWhileUnfocused()
{
    open(1000);
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 1000);
    TNumEdit *box = m_window->NumEdit1();
    QCOMPARE(box->text(), u"1000"_s);
    m_window->AdrockComboBox1()->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->shownText(), u"1.000"_s);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->text(), u"1000"_s);
    QCOMPARE(box->selectedText(), u"1000"_s);
}

void tst_Preview7::pageBoxTakesAndShowsEveryPageNumber_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("typed");
    QTest::addRow("999 pages") << 999 << u"999"_s;
    QTest::addRow("1000 pages") << 1000 << u"1000"_s;
    // The largest case types a five-digit page number.
    QTest::addRow("12345 pages") << 12345 << u"11298"_s;
}

// Waits up to a minute for every page to be laid out, then types the number and checks that page
// is shown.
void tst_Preview7::pageBoxTakesAndShowsEveryPageNumber()
{
    QFETCH(int, pages);
    QFETCH(QString, typed);
    open(pages);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->ppViewer1()->pagesComplete(), 60000);
    TNumEdit *box = m_window->NumEdit1();
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), typed);
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), typed.toInt());

    // Unfocused, the grouped number shows whole: blank room between it and either edge.
    m_window->AdrockComboBox1()->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    // Finds ink along the middle row of the box's image. The background is sampled 3 pixels from
    // the top at mid-width, and any pixel more than 96 lightness darker counts as text. first and
    // last are the outermost such columns; both must leave a margin, so the grouped number is
    // clipped at neither edge.
    const QImage image = box->grab().toImage();
    const int row = image.height() / 2;
    const QColor background = image.pixelColor(image.width() / 2, 3);
    int first = -1, last = -1;
    for (int x = 3; x < image.width() - 3; ++x) {
        if (image.pixelColor(x, row).lightness() < background.lightness() - 96) {
            last = x;
            if (first < 0)
                first = x;
        }
    }
    QVERIFY(first > 4);
    QVERIFY(last < image.width() - 5);
    // The next-page button must start right of the box, so a wide number does not push the box
    // into it.
    QVERIFY(m_window->SpeedButton5()->x() > box->geometry().right());
}

// Each row starts on a page, at its top or its bottom, and gives the page and the place the view
// must reach after one key.
void tst_Preview7::pageKeysAtPageEdges_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("startAtBottom");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("position");  // "top", "bottom" or "moved"
    QTest::addRow("page down at bottom: next page top") << 2 << true << int(Qt::Key_PageDown) << 3 << u"top"_s;
    QTest::addRow("page down at bottom of last: same page top") << 3 << true << int(Qt::Key_PageDown) << 3 << u"top"_s;
    QTest::addRow("page down inside a page scrolls") << 2 << false << int(Qt::Key_PageDown) << 2 << u"moved"_s;
    QTest::addRow("page up at top: previous page bottom") << 2 << false << int(Qt::Key_PageUp) << 1 << u"bottom"_s;
    QTest::addRow("page up at top of first: same page bottom") << 1 << false << int(Qt::Key_PageUp) << 1 << u"bottom"_s;
    QTest::addRow("page up inside a page scrolls") << 2 << true << int(Qt::Key_PageUp) << 2 << u"moved"_s;
}

// Three pages at page width. The page must be taller than the view, or its top and bottom
// positions would coincide.
void tst_Preview7::pageKeysAtPageEdges()
{
    QFETCH(int, startPage);
    QFETCH(bool, startAtBottom);
    QFETCH(int, key);
    QFETCH(int, page);
    QFETCH(QString, position);
    open(3);
    TppViewer *viewer = m_window->ppViewer1();
    QVERIFY2(vbottom(viewer) > 200, "the page must be taller than the view at page width");
    viewer->GotoPage(startPage);
    viewer->scrollBox().vertScrollBar().setPosition(startAtBottom ? vbottom(viewer) : 0);
    // Kept so that a "moved" row can require a scroll of exactly ten line increments.
    const int before = vpos(viewer);
    press(key);
    QCOMPARE(viewer->AbsolutePageNo(), page);
    QCOMPARE(m_window->NumEdit1()->Value(), double(page));
    if (position == u"top"_s)
        QCOMPARE(vpos(viewer), 0);
    else if (position == u"bottom"_s)
        QCOMPARE(vpos(viewer), vbottom(viewer));
    else
        QCOMPARE(std::abs(vpos(viewer) - before), 10 * viewer->scrollBox().vertScrollBar().increment());
}

// Each case starts on page 2, scrolled 100 down and 100 right. Ctrl moves to the first or last
// page at its top; Shift+Ctrl and plain Home or End stay on the page. The arrow keys step one
// increment.
void tst_Preview7::homeEndAndArrows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("position");  // "top", "bottom", "down", "up", "right", "left"
    const int ctrl = int(Qt::ControlModifier);
    QTest::addRow("ctrl+end: last page") << int(Qt::Key_End) << ctrl << 4 << u"top"_s;
    QTest::addRow("ctrl+home: first page") << int(Qt::Key_Home) << ctrl << 1 << u"top"_s;
    QTest::addRow("shift+ctrl+home: top of this page") << int(Qt::Key_Home) << int(Qt::ShiftModifier | Qt::ControlModifier) << 2 << u"top"_s;
    QTest::addRow("shift+ctrl+end: bottom of this page") << int(Qt::Key_End) << int(Qt::ShiftModifier | Qt::ControlModifier) << 2 << u"bottom"_s;
    QTest::addRow("end: bottom of this page") << int(Qt::Key_End) << 0 << 2 << u"bottom"_s;
    QTest::addRow("home: top of this page") << int(Qt::Key_Home) << 0 << 2 << u"top"_s;
    QTest::addRow("down") << int(Qt::Key_Down) << 0 << 2 << u"down"_s;
    QTest::addRow("up") << int(Qt::Key_Up) << 0 << 2 << u"up"_s;
    QTest::addRow("right") << int(Qt::Key_Right) << 0 << 2 << u"right"_s;
    QTest::addRow("left") << int(Qt::Key_Left) << 0 << 2 << u"left"_s;
}

// At 150% both bars scroll. Starting both at 100 leaves room to move one increment either way.
void tst_Preview7::homeEndAndArrows()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, page);
    QFETCH(QString, position);
    open(4);
    TppViewer *viewer = m_window->ppViewer1();
    viewer->setZoomPercentage(150);  // wider than the view: both bars scroll
    viewer->GotoPage(2);
    TppScrollBar vertical = viewer->scrollBox().vertScrollBar();
    TppScrollBar horizontal = viewer->scrollBox().horzScrollBar();
    vertical.setPosition(100);
    horizontal.setPosition(100);
    press(key, Qt::KeyboardModifiers(mods));
    QCOMPARE(viewer->AbsolutePageNo(), page);
    const int v = vertical.position(), h = horizontal.position();
    if (position == u"top"_s)
        QCOMPARE(v, 0);
    else if (position == u"bottom"_s)
        QCOMPARE(v, vbottom(viewer));
    else if (position == u"down"_s)
        QCOMPARE(v, 100 + vertical.increment());
    else if (position == u"up"_s)
        QCOMPARE(v, 100 - vertical.increment());
    else if (position == u"right"_s)
        QCOMPARE(h, 100 + horizontal.increment());
    else if (position == u"left"_s)
        QCOMPARE(h, 100 - horizontal.increment());
}

// A percent of 0 means no percentage is checked: page width and whole page fit the page instead.
void tst_Preview7::zoomItems_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("percent");
    using Z = TppViewer::ZoomSetting;
    const int pct = int(Z::Percentage);
    QTest::addRow("page width") << 0 << u"Largura da Página"_s << int(Z::PageWidth) << 0;
    QTest::addRow("whole page") << 1 << u"Página Inteira"_s << int(Z::WholePage) << 0;
    QTest::addRow("normal size is 100 percent") << 2 << u"Tamanho Normal"_s << pct << 100;
    QTest::addRow("10 percent") << 3 << u"10%"_s << pct << 10;
    QTest::addRow("25 percent") << 4 << u"25%"_s << pct << 25;
    QTest::addRow("50 percent") << 5 << u"50%"_s << pct << 50;
    QTest::addRow("75 percent") << 6 << u"75%"_s << pct << 75;
    QTest::addRow("100 percent") << 7 << u"100%"_s << pct << 100;
    QTest::addRow("150 percent") << 8 << u"150%"_s << pct << 150;
}

// The zoom is first set to 333%, which no item gives, so an item that fails to change it cannot
// pass by coincidence. The item is chosen with an arrow key from its neighbour, as a user would.
// After the choice the focus must return to the page box.
void tst_Preview7::zoomItems()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, setting);
    QFETCH(int, percent);
    open(2);
    QComboBox *zoom = m_window->AdrockComboBox1();
    QCOMPARE(zoom->count(), 9);
    QCOMPARE(zoom->itemText(index), text);
    TppViewer *viewer = m_window->ppViewer1();
    viewer->setZoomPercentage(333);  // a zoom no item gives
    // Choose the item with the keyboard: the arrow key from the neighbouring item.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), zoom);
    // Item 0 is reached with Up from item 1; every other item with Down from the item before it.
    zoom->setCurrentIndex(index == 0 ? 1 : index - 1);
    QTest::keyClick(zoom, index == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(zoom->currentIndex(), index);
    QCOMPARE(int(viewer->zoomSetting()), setting);
    if (percent)
        QCOMPARE(viewer->zoomPercentage(), percent);
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
}

// Lists the popup menu as "text shortcut", with separators as "-" plus their text. It then checks
// that Ctrl+Z, Ctrl+G and Esc act from whichever control has the focus.
void tst_Preview7::menuShortcutsWorkFromAnyControl()
{
    open(2);
    QStringList entries;
    for (QAction *a : m_window->PopupMenu1()->actions())
        // A style draws a separator's text beside it.
        entries << (a->isSeparator() ? QString(u"-"_s + a->text()) : QString(a->text() + u" "_s + a->shortcut().toString()));
    QCOMPARE(entries, (QStringList{u"Imprime Ctrl+P"_s, u"-"_s, u"Ir para página ... Ctrl+G"_s,
                                   u"Zoom Ctrl+Z"_s, u"Localizar texto Ctrl+F"_s, u"-"_s,
                                   u"Sair Esc"_s}));

    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->AdrockComboBox1());
    QTest::keyClick(m_window->AdrockComboBox1(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());

    // Esc closes from the zoom list and from the viewer alike.
    for (QWidget *from : {static_cast<QWidget *>(m_window->AdrockComboBox1()),
                          static_cast<QWidget *>(m_window->ppViewer1())}) {
        // Esc hid the window in the previous round, so the window is shown and activated again
        // first.
        if (!m_window->isVisible()) {
            m_window->show();
            QApplication::setActiveWindow(m_window);
            QVERIFY(QTest::qWaitForWindowActive(m_window));
        }
        from->setFocus();
        QCOMPARE(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
}

// Ctrl+P and the Imprime button each reach the print dialog once. The hook returns false; no
// message is shown and the window stays open.
void tst_Preview7::printShortcutPrintsTheReport()
{
    open(2);
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_printDialogs, 1);
    QTest::mouseClick(m_window->B_Imprime(), Qt::LeftButton);
    QCOMPARE(m_printDialogs, 2);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_window->isVisible());
}

// In Brazilian format "3,5" is a decimal, not a whole number. The other value does not fit an
// integer.
void tst_Preview7::badPageNumberShowsErrorAndKeepsPage_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::addRow("not whole") << u"3,5"_s << u"'3,5' não é um valor inteiro válido"_s;
    QTest::addRow("too large") << u"99999999999"_s << u"'99999999999' não é um valor inteiro válido"_s;
}

// Typing could not produce these texts, so setText puts them in the box directly. Enter then shows
// the message and leaves the viewer on page 2.
void tst_Preview7::badPageNumberShowsErrorAndKeepsPage()
{
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    open(5);
    m_window->ppViewer1()->GotoPage(2);
    // Pasted text is not filtered by the box.
    m_window->NumEdit1()->setText(pasted);
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Return);
    QCOMPARE(m_messages, QStringList{message});
    QCOMPARE(m_window->ppViewer1()->AbsolutePageNo(), 2);
    QVERIFY(m_window->isVisible());
}

// Built without open() because failures must be set before the window is shown, and open() shows
// it at once.
void tst_Preview7::generationErrorIsShownAndRetriedOnNextEntry()
{
    m_report = std::make_unique<PagedReport>(3);
    m_report->pipeline.failures = 1;
    m_window = new TCF_Preview7;
    m_window->setReport(&m_report->report);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_COMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(u"ORA-03113"_s));
    QVERIFY(!m_window->Executed());

    // Getting the window back (as after the message box) is no new entry into the box.
    QWidget other;
    // Activating another window and then this one again puts the focus back in the box without a
    // retry. The message stays single and Executed stays false.
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QCOMPARE(QApplication::focusWidget(), m_window->NumEdit1());
    QVERIFY(!m_window->Executed());

    // Entering the box again tries again.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    // Leaving the box and entering it again retries. failures is now 0, so all 3 pages come and no
    // new message appears.
    QTest::keyClick(m_window->AdrockComboBox1(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(m_window->Executed());
    QCOMPARE(m_window->ppViewer1()->PageCount(), 3);
    QCOMPARE(m_messages.size(), 1);
}

// Sets this test's layout slices. The guard puts back (10, 40) on any exit, including the early
// return of a failed check.
void tst_Preview7::laterPagesFollowAndTheirFailureIsShownAndRetried()
{
    ProgressiveLayout::setSlicesForTesting(0, 1);
    const auto restore = qScopeGuard([] { ProgressiveLayout::setSlicesForTesting(10, 40); });
    m_report = std::make_unique<PagedReport>(40);
    // Fails on reaching row 20, after some pages are already laid out.
    m_report->pipeline.failAtRow = 20;
    m_window = new TCF_Preview7;
    m_window->setReport(&m_report->report);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    TppViewer *viewer = m_window->ppViewer1();
    QTRY_COMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(u"ORA-03114"_s));
    QVERIFY(!m_window->Executed());
    QVERIFY(viewer->PageCount() >= 1 && viewer->PageCount() < 40);

    // Entering the box again lays the report out again, to its end.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_window->AdrockComboBox1(), Qt::Key_G, Qt::ControlModifier);
    // failAtRow was cleared by the failure, so the second layout runs to page 40 and the status
    // line shows the full count.
    QVERIFY(m_window->Executed());
    QTRY_VERIFY(viewer->pagesComplete());
    QCOMPARE(viewer->PageCount(), 40);
    QCOMPARE(m_window->L_Status()->text(), u"Página 1 de 40"_s);
    QCOMPARE(m_messages.size(), 1);
}

// Hiding the window stops the layout. The runner is no longer generating, and the page count does
// not grow during a later 20 ms of event processing.
void tst_Preview7::hiddenWindowLaysNoFurtherPagesOut()
{
    // A page per turn of the event loop: far from the end when the window is up.
    ProgressiveLayout::setSlicesForTesting(0, 0);
    const auto restore = qScopeGuard([] { ProgressiveLayout::setSlicesForTesting(10, 40); });
    open(3000);
    QVERIFY(m_window->runner()->isGenerating());
    // The "?" stands while the total number of pages is not yet known.
    QCOMPARE(m_window->L_Status()->text(), u"Página 1 de ?"_s);
    m_window->hide();
    QVERIFY(!m_window->runner()->isGenerating());
    const int pages = m_window->ppViewer1()->PageCount();
    QTest::qWait(20);
    QCOMPARE(m_window->ppViewer1()->PageCount(), pages);
    QVERIFY(pages < 3000);
}

// Execute runs a modal loop, so the checks run from a zero-delay timer inside it and end it with
// Escape. A failing QTRY returns from that lambda without pressing Escape, so the 20-second timer
// rejects the window to end the loop. CF_Preview7 must read null once the window is deleted.
void tst_Preview7::executeIsModalAndEscapeEndsIt()
{
    PagedReport report(3);
    auto *window = new TCF_Preview7;
    CF_Preview7 = window;
    bool checked = false;
    QTimer::singleShot(0, window, [&] {
        QTRY_VERIFY(window->Executed());
        QTRY_COMPARE(QApplication::focusWidget(), window->NumEdit1());
        checked = window->isModal() && window->isVisible()
                  && window->windowState().testFlag(Qt::WindowMaximized)
                  && window->ppViewer1()->PageCount() == 3;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // A failing check above must not leave the loop running.
    QTimer::singleShot(20000, window, [window] { window->reject(); });
    window->Execute(&report.report);
    QVERIFY(checked);
    QVERIFY(!window->isVisible());
    window->deleteLater();
    // Runs the deferred deletion now, so the check below sees the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(CF_Preview7.isNull());
}

// A click opens the zoom list as a popup. Escape is sent to the window handle so it takes the
// window system's route. The first Escape closes only the list and leaves its selection unchanged;
// the second closes the window.
void tst_Preview7::escapeWithTheZoomListOpenClosesOnlyTheList()
{
    open(3);
    QComboBox *zoom = m_window->AdrockComboBox1();
    QTest::mouseClick(zoom, Qt::LeftButton);
    QWidget *list = QApplication::activePopupWidget();
    QVERIFY(list);
    // The key comes from the window system to the window that has the keyboard focus,
    // which a drop-down list does not take.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(zoom->currentText(), u"Largura da Página"_s);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

// The live preview and the archive viewer show the outline with the names the report
// gives: its title, the groups' titles and the sub-reports' titles, not internal names.
void tst_Preview7::outlineAndCaptionShowTheReportsNames()
{
    // Uses the default MemoryPipeline, with the outline visible. Outline titles are functions
    // called while the pages are laid out, and they read the pipeline's current row, so each group
    // and sub-report title names its own row.
    BasicPagedReport<> report(2);
    report.report.setTitle(u"R213 - Relatório de Teste"_s);
    ReportGroup *group = report.report.groups().constFirst();
    group->setOutlineTitle([&]() -> QString { return u"Grupo "_s + report.pipeline.value(u"texto"_s).toString(); });
    auto *sub = report.report.detail()->add<ReportSubReport>(u"ppSubReport1"_s);
    // One record, so the sub-report prints once per detail row and adds one outline entry under
    // each group.
    MemoryPipeline records({u"r"_s}, {{1}});
    sub->childReport()->setPipeline(&records);
    sub->setOutlineTitle([&]() -> QString { return u"Pedido "_s + report.pipeline.value(u"grupo"_s).toString(); });
    const QStringList expected = {u"R213 - Relatório de Teste"_s,    u"  Página 1"_s, u"    Grupo Produto 1"_s,
                                  u"      Pedido 1"_s,               u"  Página 2"_s, u"    Grupo Produto 2"_s,
                                  u"      Pedido 2"_s};

    // open() is not used here, since it builds its own report.
    m_window = new TCF_Preview7;
    m_window->resize(941, 658);
    m_window->setReport(&report.report);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->ppViewer1()->pagesComplete());
    QVERIFY(m_window->ppViewer1()->outlineView()->isVisible());
    QCOMPARE(outlineTexts(m_window->ppViewer1()), expected);
    QCOMPARE(m_window->windowTitle(), u"Visualização"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"relatorio.raf"_s);
    // The laid-out pages are saved and reopened in a second window through ExecutePages. Its
    // outline must match the live one, and its caption adds the report title, which the live
    // preview's caption does not.
    ReportArchive::save(*m_window->runner()->pages(), path);
    TCF_Preview7 viewer;
    QStringList shown;
    bool outlineVisible = false;
    // ExecutePages runs modally, so the state is read from a zero-delay timer inside it and the
    // window is closed with B_Sair. The 20-second timer ends the loop if a check fails.
    QTimer::singleShot(0, &viewer, [&] {
        QTRY_VERIFY(viewer.Executed());
        outlineVisible = viewer.ppViewer1()->outlineView()->isVisible();
        shown = outlineTexts(viewer.ppViewer1());
        viewer.B_Sair()->click();
    });
    QTimer::singleShot(20000, &viewer, [&viewer] { viewer.reject(); });
    viewer.ExecutePages(ReportArchive::open(path));
    QVERIFY(outlineVisible);
    QCOMPARE(shown, expected);
    QCOMPARE(viewer.windowTitle(), u"Visualização - R213 - Relatório de Teste"_s);
}

// The blank page of a selection without rows stays, and the status line says why, in
// the live preview and when its archive is opened.
void tst_Preview7::selectionWithoutRowsSaysSoInTheStatusLine()
{
    // With no rows the report still has one page, with no items, and the status line explains it.
    // It keeps doing so after Ctrl+End and after the pages are saved and reopened.
    const QString noRows = u"Nenhuma linha do relatório para esta seleção: a página está em branco."_s;
    open(0);
    QCOMPARE(m_window->ppViewer1()->PageCount(), 1);
    QVERIFY(m_window->ppViewer1()->pages()->page(0).items.isEmpty());
    QCOMPARE(m_window->L_Status()->text(), noRows);
    // Paging keeps saying it.
    QTest::keyClick(m_window->NumEdit1(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_window->L_Status()->text(), noRows);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"vazio.raf"_s);
    ReportArchive::save(*m_window->runner()->pages(), path);
    TCF_Preview7 viewer;
    QString shown;
    QTimer::singleShot(0, &viewer, [&] {
        QTRY_VERIFY(viewer.Executed());
        shown = viewer.L_Status()->text();
        viewer.B_Sair()->click();
    });
    QTimer::singleShot(20000, &viewer, [&viewer] { viewer.reject(); });
    viewer.ExecutePages(ReportArchive::open(path));
    QCOMPARE(shown, noRows);
}

// Pages generated by the runner alone are shown through ExecutePages, which leaves the window with
// no report set.
void tst_Preview7::executePagesShowsAnOpenedArchive()
{
    PagedReport report(2);
    const PageModelPtr pages = report.runner.generate();
    TCF_Preview7 window;
    int shown = 0;
    QTimer::singleShot(0, &window, [&] {
        QTRY_VERIFY(window.Executed());
        shown = window.ppViewer1()->PageCount();
        window.B_Sair()->click();
    });
    QTimer::singleShot(20000, &window, [&window] { window.reject(); });
    window.ExecutePages(pages);
    QCOMPARE(shown, 2);
    QVERIFY(!window.report());
}

// QTEST_MAIN, because the window tests need a GUI application.
QTEST_MAIN(tst_Preview7)
#include "tst_preview7.moc"
