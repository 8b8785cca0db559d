// Searches the page model's texts; the match is shown by the viewer.
#include "framework/previewfindbar.h"

#include "framework/errordisplay.h"

#include "reportengine/progressivelayout.h"
#include "reportengine/reportoutputsettings.h"
#include "reportengine/tppviewer.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Strict order by page, then item; an equal position is not before, so the match shown is never
// found again as the next one. Page 2 item 5 is before hits (2,6) and (3,0), not before (2,5).
bool before(int page, int item, const PageModel::Hit &hit)
{
    return page < hit.page || (page == hit.page && item < hit.item);
}
} // namespace

PreviewFindBar::PreviewFindBar(TppViewer *viewer, QWidget *parent)
    : QWidget(parent), m_viewer(viewer), m_text(new QLineEdit(this)), m_previous(new QToolButton(this)),
      m_next(new QToolButton(this)), m_close(new QToolButton(this)),
      m_accents(new QCheckBox(u"Diferenciar &acentos"_s, this)), m_result(new QLabel(this)),
      m_openAction(new QAction(u"Localizar texto"_s, this)),
      m_nextAction(new QAction(u"Localizar próxima"_s, this)),
      m_previousAction(new QAction(u"Localizar anterior"_s, this))
{
    setObjectName(u"FindBar"_s);
    m_text->setObjectName(u"E_Localizar"_s);
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(220);
    // The bar filters its own text box's keys: see eventFilter for Esc and Enter.
    m_text->installEventFilter(this);
    m_previous->setText(u"Anterior"_s);
    m_previous->setToolTip(u"Localizar anterior (Shift+F3)"_s);
    m_previous->setArrowType(Qt::UpArrow);
    m_previous->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_next->setText(u"Próxima"_s);
    m_next->setToolTip(u"Localizar próxima (F3)"_s);
    m_next->setArrowType(Qt::DownArrow);
    m_next->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(u"Fechar a barra de localização (Esc)"_s);
    m_close->setAutoRaise(true);
    m_accents->setObjectName(u"CB_Acentos"_s);
    m_accents->setToolTip(u"Sem esta opção, \"acem\" também localiza \"ACÉM\""_s);
    // The buttons leave the keyboard in the text box.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{m_previous, m_next, m_close, m_accents})
        b->setFocusPolicy(Qt::NoFocus);
    m_result->setObjectName(u"L_Localizar"_s);

    auto *label = new QLabel(u"Localizar:"_s, this);
    label->setBuddy(m_text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(m_close);
    row->addWidget(label);
    row->addWidget(m_text);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_accents);
    row->addWidget(m_result, 1);

    m_openAction->setObjectName(u"Localizartexto1"_s);
    m_openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_nextAction->setShortcut(QKeySequence(Qt::Key_F3));
    m_previousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    // Window context: once the window adds these actions, their keys work while any of its
    // controls has the focus.
    for (QAction *a : {m_openAction, m_nextAction, m_previousAction})
        a->setShortcutContext(Qt::WindowShortcut);

    connect(m_openAction, &QAction::triggered, this, &PreviewFindBar::open);
    // F3 without a text to look for asks for one.
    connect(m_nextAction, &QAction::triggered, this, [this] {
        if (m_text->text().isEmpty())
            open();
        else
            findNext();
    });
    connect(m_previousAction, &QAction::triggered, this, [this] {
        if (m_text->text().isEmpty())
            open();
        else
            findPrevious();
    });
    connect(m_next, &QToolButton::clicked, this, &PreviewFindBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &PreviewFindBar::findPrevious);
    connect(m_close, &QToolButton::clicked, this, &PreviewFindBar::closeBar);
    // Another text or rule: the match shown no longer counts.
    const auto restart = [this] {
        m_page = m_item = -1;
        showResult(QString(), false);
    };
    connect(m_text, &QLineEdit::textEdited, this, restart);
    connect(m_accents, &QCheckBox::toggled, this, restart);
    // New pages: the match shown no longer counts, and a report may turn search off.
    connect(m_viewer, &TppViewer::pagesChanged, this, [this] {
        const bool enabled = m_viewer->outputSettings().textSearchEnabled;
        for (QAction *a : {m_openAction, m_nextAction, m_previousAction})
            a->setEnabled(enabled);
        if (!enabled)
            hide();
    });
    // Starts hidden; open() shows it.
    hide();
}

void PreviewFindBar::open()
{
    if (!m_openAction->isEnabled())
        return;
    m_text->setPlaceholderText(m_viewer->outputSettings().defaultSearchText);
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void PreviewFindBar::closeBar()
{
    hide();
    m_page = m_item = -1;
    showResult(QString(), false);
    // Page -1 with an empty rectangle clears the viewer's highlight.
    m_viewer->showMatch(-1, QRectF());
    Q_EMIT closed();
}

bool PreviewFindBar::findNext()
{
    return find(true);
}

bool PreviewFindBar::findPrevious()
{
    return find(false);
}

bool PreviewFindBar::find(bool forward)
{
    // A damaged archive page throws while the pages are read: it is shown, and the
    // exception never leaves the event loop.
    bool found = false;
    // ErrorDisplay::run catches and shows any exception, in which case found stays false.
    ErrorDisplay::run(this, [&] { found = search(forward); });
    return found;
}

bool PreviewFindBar::search(bool forward)
{
    const QString text = m_text->text();
    // With no text or no pages nothing is searched and the result text is left as it was.
    if (text.isEmpty() || !m_viewer->pages())
        return false;
    // From the match shown, or from the page shown once the user paged away from it.
    const int shown = m_viewer->AbsolutePageNo() - 1;
    int page = m_page, item = m_item;
    if (page != shown) {
        page = shown;
        // Item -1 forward makes item 0 of the page shown the first candidate; INT_MAX backward
        // makes its last item the first one.
        item = forward ? -1 : std::numeric_limits<int>::max();
    }
    QList<PageModel::Hit> hits;
    const auto collect = [&] {
        hits = m_viewer->pages()->find(text, m_accents->isChecked());
        const int count = m_viewer->PageCount();
        // Hits on pages at or beyond the viewer's PageCount are dropped, so only pages it can show
        // are used.
        hits.removeIf([count](const PageModel::Hit &h) { return h.page >= count; });
    };
    // Takes the first hit after the position scanning forward, or the last before it scanning
    // back, so it relies on hits ordered by page, then item.
    const auto nextIndex = [&]() -> qsizetype {
        if (forward) {
            for (qsizetype i = 0; i < hits.size(); ++i)
                if (before(page, item, hits.at(i)))
                    return i;
        } else {
            for (qsizetype i = hits.size() - 1; i >= 0; --i)
                if (before(hits.at(i).page, hits.at(i).item, {page, item}))
                    return i;
        }
        return -1;
    };
    collect();
    qsizetype index = nextIndex();
    // Pages still being laid out may hold the next match: lay out the rest first.
    if ((index < 0 || !forward) && !m_viewer->pagesComplete() && m_viewer->layout()) {
        m_viewer->layout()->layOutUntil(std::numeric_limits<int>::max());
        collect();
        index = nextIndex();
    }
    // Forward past the last of 3 hits goes back to "1 de 3"; backward before the first goes to "3
    // de 3".
    if (index < 0 && !hits.isEmpty())
        index = forward ? 0 : hits.size() - 1;  // round the report
    if (index < 0) {
        m_page = m_item = -1;
        m_viewer->showMatch(-1, QRectF());
        showResult(u"Texto não encontrado"_s, true);
        return false;
    }
    const PageModel::Hit hit = hits.at(index);
    m_page = hit.page;
    m_item = hit.item;
    // The highlight is the box of the hit item on its page.
    m_viewer->showMatch(hit.page, m_viewer->pages()->page(hit.page).items.at(hit.item).box());
    // index counts from 0, so the second of five hits reads "2 de 5".
    showResult(u"%1 de %2"_s.arg(index + 1).arg(hits.size()), false);
    return true;
}

void PreviewFindBar::showResult(const QString &text, bool failed)
{
    m_result->setText(text);
    // Both palettes start from the bar's own, so a success resets the colours an earlier failure
    // set.
    QPalette p = palette();
    if (failed)
        p.setColor(QPalette::WindowText, QColor(176, 0, 0));
    m_result->setPalette(p);
    QPalette box = palette();
    if (failed)
        box.setColor(QPalette::Base, QColor(255, 221, 221));
    m_text->setPalette(box);
}

bool PreviewFindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other watched objects go to the base class untouched.
    if (watched != m_text)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::ShortcutOverride && key->key() == Qt::Key_Escape) {
        // Esc closes the bar here, not the window.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        switch (key->key()) {
        case Qt::Key_Escape:
            closeBar();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter searches forward, Shift+Enter backward.
            find(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
