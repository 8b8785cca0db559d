// The preview window: generation on the page-number box's first focus, paging, zoom,
// navigation keys and printing.
#include "framework/tcf_preview7.h"

#include "framework/formfonts.h"
#include "ui_tcf_preview7.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "framework/errordisplay.h"
#include "framework/numbertext.h"
#include "framework/previewfindbar.h"
#include "framework/previewlayoutprogress.h"
#include "framework/runprogressdialog.h"
#include "framework/thumbnailstrip.h"
#include "framework/tnumedit.h"
#include "reportengine/report.h"
#include "reportengine/reportrunner.h"
#include "reportengine/tppviewer.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// A QPointer becomes null by itself when the window it points to is destroyed.
QPointer<TCF_Preview7> CF_Preview7;

namespace {
const QColor kNavy(0, 0, 128);

// Only the given role changes; every other colour of the widget's palette stays as it was.
void setTextColor(QWidget *w, QPalette::ColorRole role, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
}


// The number as the general number-to-text conversion writes it: up to 15 significant
// digits, the current decimal separator, exponent form for very large or small values.
QString generalText(double value)
{
    // 1234.0 gives "1234", 1e20 gives "1E20", and 2.5 gives "2,5" when the decimal separator is a
    // comma.
    QString text = QString::number(value, 'g', 15);
    text.replace(u"e+"_s, u"E"_s).replace(u"e-"_s, u"E-"_s);
    text.replace(QLatin1Char('.'), FormatSettings::current().decimalSeparator);
    return text;
}

// Text that is not a plain integer throws the message rather than returning a default. Examples
// are "2,5", "1E20", or a number beyond int such as "3000000000". Callers run inside handle(),
// which shows the message.
int toInteger(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw ModuleError(u"'%1' não é um valor inteiro válido"_s.arg(text));
    return n;
}
} // namespace

// Handlers are connected before the page box takes the focus, so the box's entered handler is in
// place when the box first gets it. The status label is filled once here from the viewer's current
// status and then follows statusChanged.
TCF_Preview7::TCF_Preview7(QWidget *parent)
    : QDialog(parent), ui(new Ui::TCF_Preview7), m_popupMenu(new QMenu(this))
{
    substituteFormFonts();
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    styleToolBar();
    setUpPageBox();
    setUpViewer();
    setUpPopupMenu();
    addSidePanels();
    connectHandlers();
    ppViewer1StatusChange(ui->ppViewer1);
    ui->NumEdit1->setFocus();
}

void TCF_Preview7::styleToolBar()
{
    ui->ToolBar1->setStyleSheet(u"QFrame#ToolBar1 { border-bottom: 1px solid palette(dark); }"_s);
    // The exit and print buttons get navy text and 24-pixel icons. The print icon comes from the
    // theme, with the style's file icon when the theme has none.
    for (QToolButton *b : {ui->B_Sair, ui->B_Imprime}) {
        setTextColor(b, QPalette::ButtonText, kNavy);
        b->setIconSize(QSize(24, 24));
    }
    ui->B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->B_Imprime->setIcon(
        QIcon::fromTheme(u"document-print"_s, style()->standardIcon(QStyle::SP_FileIcon)));
    ui->SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    ui->SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    setTextColor(ui->Label2, QPalette::WindowText, kNavy);
    setTextColor(ui->Label3, QPalette::WindowText, kNavy);
    QFont statusFont = ui->L_Status->font();
    statusFont.setPixelSize(11);
    statusFont.setBold(true);
    ui->L_Status->setFont(statusFont);
    setTextColor(ui->L_Status, QPalette::WindowText, Qt::black);
}

// m_boxWidth and m_rightOfBox hold the designed width and geometries. setPageBoxWidth always works
// from these, not from the current ones, so repeated widening does not add up.
void TCF_Preview7::setUpPageBox()
{
    TNumEdit *box = ui->NumEdit1;
    box->setAlignment(TNumEdit::taCenter);
    box->setDecimals(0);
    box->setShowSeparator(true);
    QFont boxFont = box->font();
    boxFont.setPixelSize(13);
    boxFont.setBold(true);
    box->setFont(boxFont);
    box->setValue(1);
    box->installEventFilter(this);
    m_boxWidth = box->width();
    for (QWidget *w : {static_cast<QWidget *>(ui->SpeedButton5), static_cast<QWidget *>(ui->SpeedButton6),
                       static_cast<QWidget *>(ui->Panel2), static_cast<QWidget *>(ui->Panel3)})
        m_rightOfBox.append({w, w->geometry()});
    // The zoom list and its popup view are filtered so that Esc with the list open stays in the
    // list.
    ui->AdrockComboBox1->installEventFilter(this);
    ui->AdrockComboBox1->view()->installEventFilter(this);
}

void TCF_Preview7::setUpViewer()
{
    TppViewer *viewer = ui->ppViewer1;
    // Colours come from the window's palette: Dark around the pages, Base for the pages
    // themselves.
    viewer->setBackgroundColor(palette().color(QPalette::Dark));
    viewer->setPageColor(palette().color(QPalette::Base));
    viewer->setDeadSpace(30);
    viewer->setZoomPercentage(100);
    viewer->setZoomSetting(TppViewer::ZoomSetting::PageWidth);
}

void TCF_Preview7::setUpPopupMenu()
{
    // The menu belongs to the window, so its shortcuts work from every control.
    m_popupMenu->setObjectName(u"PopupMenu1"_s);
    // A style draws a separator's text beside it.
    for (QAction *separator : {ui->N1, ui->N3}) {
        separator->setSeparator(true);
        separator->setText(QString());
    }
    const QList<QAction *> entries = {ui->Imprime1, ui->N1, ui->Irparapgina1,
                                      ui->Zoom1, ui->N3, ui->Sair1};
    m_popupMenu->addActions(entries);
    // With a window context, each shortcut fires whenever this window is active, whichever control
    // has the focus.
    for (QAction *a : entries)
        a->setShortcutContext(Qt::WindowShortcut);
    addActions(entries);
}

void TCF_Preview7::addSidePanels()
{
    TppViewer *viewer = ui->ppViewer1;
    // Text search in a bar under the page, thumbnails to the left of it.
    m_findBar = new PreviewFindBar(viewer, this);
    // The find bar and the layout progress go in just before Panel1 in the form's column.
    ui->FormLayout->insertWidget(ui->FormLayout->indexOf(ui->Panel1), m_findBar);
    m_layoutProgress = new PreviewLayoutProgress(viewer, this);
    ui->FormLayout->insertWidget(ui->FormLayout->indexOf(ui->Panel1), m_layoutProgress);
    connect(m_layoutProgress, &PreviewLayoutProgress::cancelRequested, this, &TCF_Preview7::cancelLayout);
    m_thumbnails = new ThumbnailStrip(viewer, this);
    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(0);
    // The row is inserted at the viewer's index before the viewer is removed; after removal
    // indexOf would no longer find it. The row takes the viewer's place and stretch.
    ui->FormLayout->insertLayout(ui->FormLayout->indexOf(viewer), pageRow, 1);
    ui->FormLayout->removeWidget(viewer);
    pageRow->addWidget(m_thumbnails);
    pageRow->addWidget(viewer, 1);
    // Inserting before N3 puts the find entry after Zoom1 and before the separator above the exit
    // entry.
    m_popupMenu->insertAction(ui->N3, m_findBar->openAction());
    addActions({m_findBar->openAction(), m_findBar->nextAction(), m_findBar->previousAction()});
    // Paging keys live in the page-number box: the side panels hand the keyboard back.
    viewer->outlineView()->setFocusPolicy(Qt::NoFocus);
    connect(viewer->outlineView(), &QTreeWidget::itemClicked, this,
            [this] { ui->NumEdit1->setFocus(Qt::OtherFocusReason); });
    connect(m_thumbnails, &ThumbnailStrip::pageChosen, this, [this] { ui->NumEdit1->setFocus(Qt::OtherFocusReason); });
    connect(m_findBar, &PreviewFindBar::closed, this, [this] { ui->NumEdit1->setFocus(Qt::OtherFocusReason); });
}

void TCF_Preview7::connectHandlers()
{
    TNumEdit *box = ui->NumEdit1;
    TppViewer *viewer = ui->ppViewer1;
    // Each menu and button handler is given the control that fired it as its sender.
    connect(ui->Imprime1, &QAction::triggered, this, [this] { Imprime1Click(ui->Imprime1); });
    connect(ui->Irparapgina1, &QAction::triggered, this,
            [this] { Irparapgina1Click(ui->Irparapgina1); });
    connect(ui->Zoom1, &QAction::triggered, this, [this] { Zoom1Click(ui->Zoom1); });
    connect(ui->Sair1, &QAction::triggered, this, [this] { Sair1Click(ui->Sair1); });
    connect(ui->B_Sair, &QAbstractButton::clicked, this, [this] { B_SairClick(ui->B_Sair); });
    connect(ui->B_Imprime, &QAbstractButton::clicked, this, [this] { B_ImprimeClick(ui->B_Imprime); });
    connect(ui->SpeedButton3, &QAbstractButton::clicked, this, [this] { SpeedButton3Click(ui->SpeedButton3); });
    connect(ui->SpeedButton4, &QAbstractButton::clicked, this, [this] { SpeedButton4Click(ui->SpeedButton4); });
    connect(ui->SpeedButton5, &QAbstractButton::clicked, this, [this] { SpeedButton5Click(ui->SpeedButton5); });
    connect(ui->SpeedButton6, &QAbstractButton::clicked, this, [this] { SpeedButton6Click(ui->SpeedButton6); });
    connect(box, &TNumEdit::entered, this, [this, box] {
        // Getting the window back (after a message box, say) does not enter the box anew.
        if (std::exchange(m_skipEnter, false))
            return;
        // Box handlers run through handle(), so a ModuleError such as a bad page number is shown
        // instead of leaving the signal.
        handle([&] { NumEdit1Enter(box); });
    });
    connect(box, &TNumEdit::exited, this, [this, box] { handle([&] { NumEdit1Exit(box); }); });
    connect(box, &TNumEdit::keyDown, this, [this, box](int key, Qt::KeyboardModifiers mods) {
        handle([&] { NumEdit1KeyDown(box, key, mods); });
    });
    connect(ui->AdrockComboBox1, &QComboBox::activated, this,
            [this] { AdrockComboBox1Change(ui->AdrockComboBox1); });
    connect(viewer, &TppViewer::pageChanged, this, [this, viewer] { ppViewer1PageChange(viewer); });
    connect(viewer, &TppViewer::statusChanged, this, [this, viewer] { ppViewer1StatusChange(viewer); });
    connect(viewer, &TppViewer::pagesChanged, this, &TCF_Preview7::fitPageBox);
}

TCF_Preview7::~TCF_Preview7()
{
    delete ui;
}

QFrame *TCF_Preview7::ToolBar1() const { return ui->ToolBar1; }
QToolButton *TCF_Preview7::B_Sair() const { return ui->B_Sair; }
QToolButton *TCF_Preview7::B_Imprime() const { return ui->B_Imprime; }
QToolButton *TCF_Preview7::SpeedButton3() const { return ui->SpeedButton3; }
QToolButton *TCF_Preview7::SpeedButton4() const { return ui->SpeedButton4; }
QToolButton *TCF_Preview7::SpeedButton5() const { return ui->SpeedButton5; }
QToolButton *TCF_Preview7::SpeedButton6() const { return ui->SpeedButton6; }
TNumEdit *TCF_Preview7::NumEdit1() const { return ui->NumEdit1; }
QComboBox *TCF_Preview7::AdrockComboBox1() const { return ui->AdrockComboBox1; }
TppViewer *TCF_Preview7::ppViewer1() const { return ui->ppViewer1; }
QLabel *TCF_Preview7::L_Status() const { return ui->L_Status; }
QAction *TCF_Preview7::Imprime1() const { return ui->Imprime1; }
QAction *TCF_Preview7::Irparapgina1() const { return ui->Irparapgina1; }
QAction *TCF_Preview7::Zoom1() const { return ui->Zoom1; }
QAction *TCF_Preview7::Sair1() const { return ui->Sair1; }

template <typename F>
void TCF_Preview7::handle(F &&body)
{
    ErrorDisplay::run(this, std::forward<F>(body));
}

void TCF_Preview7::Execute(Report *report)
{
    // Clearing m_pages makes NumEdit1Enter take the report path; exec() blocks until the window
    // closes.
    m_pages.reset();
    setReport(report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// Pages without a title leave the caption as it is. With null pages and no report, NumEdit1Enter
// loads nothing.
void TCF_Preview7::ExecutePages(PageModelPtr pages)
{
    // Pages from elsewhere (an archive) say in the caption what they are.
    if (pages && !pages->title().isEmpty())
        setWindowTitle(u"Visualização - "_s + pages->title());
    m_pages = std::move(pages);
    setReport(nullptr);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TCF_Preview7::setReport(Report *report)
{
    // The old report's connections to this window are cut before its runner goes. This covers
    // generationFailed and the destroyed handler below, so an old report's destruction cannot
    // reset a new runner.
    if (m_runner)
        m_runner->report().disconnect(this);
    m_runner.reset();
    TppViewer *viewer = ui->ppViewer1;
    // Without a report, the viewer is left with no output settings and no outline.
    if (!report) {
        viewer->setOutputSettings({});
        viewer->setOutlineTitles({});
        viewer->setOutlineVisible(false);
        return;
    }
    m_runner = std::make_unique<ReportRunner>(*report);
    m_runner->setViewer(viewer);
    // A report that goes takes its run along.
    connect(report, &QObject::destroyed, this, [this] { m_runner.reset(); });
}

// Null when no report was set or when the report was destroyed, since its destroyed handler resets
// the runner.
Report *TCF_Preview7::report() const
{
    return m_runner ? &m_runner->report() : nullptr;
}

void TCF_Preview7::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance on restoring the window.
    // FormShow runs only on a show from the program.
    if (!event->spontaneous())
        FormShow(this);
    QDialog::showEvent(event);
}

void TCF_Preview7::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Clearing m_executed makes the next entry into the page box start the generation or load the
    // pages again.
    m_executed = false;
    m_activated = false;
    // At the designed width grow is 0, so the box and the controls right of it go back to their
    // designed geometry.
    setPageBoxWidth(m_boxWidth);
    // A programmatic selection does not run the list's change event.
    ui->AdrockComboBox1->setCurrentIndex(0);
}

bool TCF_Preview7::eventFilter(QObject *watched, QEvent *event)
{
    QComboBox *zoom = ui->AdrockComboBox1;
    if (watched == zoom || watched == zoom->view()) {
        // Esc with the zoom list open closes the list, not the window.
        if (event->type() == QEvent::ShortcutOverride && zoom->view()->isVisible()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched != ui->NumEdit1)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // m_skipEnter is true only when the focus returns by window activation after the box has
        // already had it once. The first FocusIn of a show never sets it, because m_activated is
        // cleared in FormShow.
        m_skipEnter = reason == Qt::ActiveWindowFocusReason && m_activated;
        m_activated = true;
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The box would take Ctrl+Z as undo; the window's menu keys win.
        auto *key = static_cast<QKeyEvent *>(event);
        // Ignored and filtered out, the override leaves the key unclaimed, so the matching menu
        // action's shortcut fires. Keys that no menu action uses go on to the box.
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *a : m_popupMenu->actions()) {
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCF_Preview7::hideEvent(QHideEvent *event)
{
    // Hiding the window, which ends exec(), stops both following the layout and the generation
    // itself.
    m_layoutProgress->stop();
    if (m_runner)
        m_runner->stopGeneration();
    QDialog::hideEvent(event);
}

void TCF_Preview7::generationFailed()
{
    // Clearing m_executed lets entering the page box start the generation again; a failure without
    // a stored error shows nothing.
    m_executed = false;
    const std::exception_ptr error = m_runner ? m_runner->generationError() : nullptr;
    if (!error)
        return;
    // Shown once the layout that failed is off the stack.
    QMetaObject::invokeMethod(
        this, [this, error] { handle([&] { std::rethrow_exception(error); }); }, Qt::QueuedConnection);
}

void TCF_Preview7::waitForPages(const std::function<void()> &request)
{
    // Given up, the wait ends on the last page ready; the layout goes on behind.
    RunProgressDialog progress(this);
    progress.run(request);
}

// The generation is stopped first, then the progress strip, and then the viewer is told that no
// more pages come. The focus goes back to the box for the paging keys.
void TCF_Preview7::cancelLayout()
{
    if (m_runner)
        m_runner->stopGeneration();
    m_layoutProgress->stop();
    ui->ppViewer1->pagesStopped();
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::fitPageBox()
{
    const TppViewer *viewer = ui->ppViewer1;
    const qint64 pages = viewer->PageCount();
    qint64 widest = pages;
    // The box's designed three digits serve the first thousand pages laid out.
    if (!viewer->pagesComplete() && pages >= 1000) {
        widest = 9999;
        while (widest < pages * 10)
            widest = widest * 10 + 9;
    }
    const int width = ui->NumEdit1->widthToHold(NumberText::number(double(widest), 0));
    // Never narrower while shown: the controls right of it do not jump back and forth.
    setPageBoxWidth(std::max(width, ui->NumEdit1->width()));
}

void TCF_Preview7::setPageBoxWidth(int width)
{
    TNumEdit *box = ui->NumEdit1;
    // grow is never negative, so a width under the designed one gives the designed width. For a
    // designed 40 and width 64, grow is 24: SpeedButton5 moves from x 200 to 224 and Panel2 widens
    // by 24.
    const int grow = std::max(0, width - m_boxWidth);
    // Already at the wanted width, nothing is moved.
    if (box->width() == m_boxWidth + grow)
        return;
    box->resize(m_boxWidth + grow, box->height());
    for (const auto &[w, designed] : std::as_const(m_rightOfBox)) {
        // The paging group widens; what lies right of the box moves.
        if (w == ui->Panel2)
            w->resize(designed.width() + grow, designed.height());
        else
            w->move(designed.x() + grow, designed.y());
    }
}

void TCF_Preview7::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() does not block; the chosen action fires through its own connection.
    m_popupMenu->popup(event->globalPos());
}

void TCF_Preview7::NumEdit1Enter(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Generation or page loading happens once per show, until FormShow or a failed generation
    // clears m_executed.
    if (m_executed)
        return;
    if (m_runner) {
        // UniqueConnection keeps a second entry after a failure from connecting generationFailed
        // twice.
        connect(&m_runner->report(), &Report::generationFailed, this, &TCF_Preview7::generationFailed,
                Qt::UniqueConnection);
        m_runner->printToDevices();
        m_layoutProgress->follow(ui->ppViewer1->layout());
    }
    else if (m_pages) {
        ui->ppViewer1->setPages(m_pages);
        // The outline panel shows only when the pages ask for it and have an outline.
        ui->ppViewer1->setOutlineVisible(m_pages->outlineVisible() && !m_pages->outline().isEmpty());
    }
    m_executed = true;
}

void TCF_Preview7::NumEdit1Exit(QObject *Sender)
{
    Q_UNUSED(Sender);
    // The box's value goes through its text form to an int, so 12 gives "12" and then page 12.
    // GotoPage is waited for because the page may not be laid out yet.
    const int page = toInteger(generalText(ui->NumEdit1->Value()));
    waitForPages([&] { ui->ppViewer1->GotoPage(page); });
}

void TCF_Preview7::NumEdit1KeyDown(QObject *Sender, int key, Qt::KeyboardModifiers shift)
{
    TppViewer *viewer = ui->ppViewer1;
    const auto vertical = [viewer] { return viewer->scrollBox().vertScrollBar(); };
    const auto horizontal = [viewer] { return viewer->scrollBox().horzScrollBar(); };
    const auto bottom = [viewer] {
        const TppScrollBox box = viewer->scrollBox();
        // bottom is the last scroll position that still fills the view: a range of 1400 with a
        // client height of 600 gives 800.
        return box.vertScrollBar().range() - box.clientHeight();
    };
    // The keypad modifier is masked out, so Ctrl+End on the keypad counts as Ctrl+End; Ctrl with
    // Shift does not.
    const bool ctrlOnly = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the typed page without leaving the box.
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (vertical().position() != 0) {
            // PageUp scrolls ten steps: at position 300 with an increment of 20 it goes to 100. At
            // the top it goes to the previous page and shows its bottom; PageDown mirrors this at
            // the bottom.
            vertical().setPosition(vertical().position() - 10 * vertical().increment());
        } else {
            viewer->PriorPage();
            vertical().setPosition(bottom());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical().position() == bottom()) {
            viewer->NextPage();
            vertical().setPosition(0);
        } else {
            vertical().setPosition(vertical().position() + 10 * vertical().increment());
        }
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            waitForPages([viewer] { viewer->LastPage(); });
        else
            vertical().setPosition(bottom());
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            viewer->FirstPage();
        else
            vertical().setPosition(0);
        break;
    case Qt::Key_Left:
        horizontal().setPosition(horizontal().position() - horizontal().increment());
        break;
    case Qt::Key_Right:
        horizontal().setPosition(horizontal().position() + horizontal().increment());
        break;
    case Qt::Key_Up:
        vertical().setPosition(vertical().position() - vertical().increment());
        break;
    case Qt::Key_Down:
        vertical().setPosition(vertical().position() + vertical().increment());
        break;
    default:
        break;
    }
}

void TCF_Preview7::ppViewer1PageChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Keeps the box on the viewer's page when paging by buttons, keys, thumbnails or the outline.
    ui->NumEdit1->setValue(ui->ppViewer1->AbsolutePageNo());
}

void TCF_Preview7::ppViewer1StatusChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->L_Status->setText(ui->ppViewer1->Status());
}

void TCF_Preview7::SpeedButton3Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->ppViewer1->FirstPage();
}

void TCF_Preview7::SpeedButton4Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->ppViewer1->PriorPage();
}

void TCF_Preview7::SpeedButton5Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->ppViewer1->NextPage();
}

void TCF_Preview7::SpeedButton6Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    waitForPages([this] { ui->ppViewer1->LastPage(); });
}

void TCF_Preview7::AdrockComboBox1Change(QObject *Sender)
{
    Q_UNUSED(Sender);
    TppViewer *viewer = ui->ppViewer1;
    const QString text = ui->AdrockComboBox1->currentText();
    // "Tamanho Normal" and "100%" both give 100; text that matches no entry leaves the zoom as it
    // was.
    static const QList<std::pair<QString, int>> percentages = {
        {u"Tamanho Normal"_s, 100}, {u"10%"_s, 10}, {u"25%"_s, 25}, {u"50%"_s, 50},
        {u"75%"_s, 75}, {u"100%"_s, 100}, {u"150%"_s, 150}};
    if (text == u"Largura da Página"_s) {
        viewer->setZoomSetting(TppViewer::ZoomSetting::PageWidth);
    } else if (text == u"Página Inteira"_s) {
        viewer->setZoomSetting(TppViewer::ZoomSetting::WholePage);
    } else {
        for (const auto &[item, percent] : percentages) {
            if (text == item) {
                viewer->setZoomPercentage(percent);
                break;
            }
        }
    }
    // The focus goes back to the box so the paging keys work again at once.
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    handle([this] {
        // Printing waits for the whole layout and then paints every page: both may be long.
        RunProgressDialog progress(this);
        // Only cancellation is reported in the status line; other failures propagate out of run
        // and handle() shows them.
        if (!progress.run([this] { ui->ppViewer1->Print(); }))
            ui->L_Status->setText(u"Impressão cancelada."_s);
    });
}

void TCF_Preview7::B_SairClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    close();
}

void TCF_Preview7::Imprime1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Clicking the button makes the menu entry take exactly the button's path.
    ui->B_Imprime->click();
}

void TCF_Preview7::Irparapgina1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    // ShortcutFocusReason is not window activation, so this focus never sets m_skipEnter.
    ui->NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Zoom1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Sair1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Going through the button gives the menu entry the same close as the button.
    ui->B_Sair->click();
}
