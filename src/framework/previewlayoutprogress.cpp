// The preview's layout progress strip.
#include "framework/previewlayoutprogress.h"

#include "reportengine/progressivelayout.h"
#include "reportengine/tppviewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// One delay shared by every strip; tests change it through setShowAfterForTesting.
int g_showAfterMs = PreviewLayoutProgress::ShowAfterMs;
}

PreviewLayoutProgress::PreviewLayoutProgress(TppViewer *viewer, QWidget *parent)
    : QFrame(parent),
      m_viewer(viewer),
      m_timer(new QTimer(this)),
      m_label(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(u"Cancelar"_s, this))
{
    setObjectName(u"ProgressoPaginas"_s);
    setFrameShape(QFrame::StyledPanel);
    // A 0 to 0 range makes the bar a busy indicator, as the final page count is not known.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(200);
    // The keyboard stays in the page-number box, where the paging keys are.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(m_label);
    row->addWidget(m_bar, 1);
    row->addStretch();
    row->addWidget(m_cancel);
    hide();

    m_timer->setSingleShot(true);
    // Single shot: fires once per follow() and shows the strip only if that layout is still
    // running then.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_layout && m_layout->isRunning()) {
            showCount();
            show();
        }
    });
    // While running, each page change only refreshes the count (the strip stays hidden until the
    // timer fires); once the layout stops, the strip hides.
    connect(m_viewer, &TppViewer::pagesChanged, this, [this] {
        if (!m_layout)
            return;
        if (m_layout->isRunning())
            showCount();
        else
            stop();
    });
    connect(m_cancel, &QPushButton::clicked, this, &PreviewLayoutProgress::cancelRequested);
}

void PreviewLayoutProgress::setShowAfterForTesting(int ms)
{
    // A negative value restores ShowAfterMs.
    g_showAfterMs = ms < 0 ? ShowAfterMs : ms;
}

void PreviewLayoutProgress::follow(ProgressiveLayout *layout)
{
    // Stopping first drops any earlier layout's connections and timer, so only the new layout
    // drives the strip.
    stop();
    if (!layout || !layout->isRunning())
        return;
    m_layout = layout;
    // UniqueConnection keeps a repeated follow() of the same layout from connecting twice; stop()
    // disconnects all of the layout's links to the strip.
    connect(layout, &ProgressiveLayout::completed, this, &PreviewLayoutProgress::stop, Qt::UniqueConnection);
    connect(layout, &ProgressiveLayout::failed, this, &PreviewLayoutProgress::stop, Qt::UniqueConnection);
    m_timer->start(g_showAfterMs);
}

void PreviewLayoutProgress::stop()
{
    m_timer->stop();
    if (m_layout)
        m_layout->disconnect(this);
    m_layout = nullptr;
    hide();
}

void PreviewLayoutProgress::showCount()
{
    // The count is grouped the Brazilian Portuguese way whatever the system locale is: 1234 pages
    // read "1.234".
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    m_label->setText(u"Gerando o relatório: página %1…"_s.arg(brazil.toString(m_viewer->PageCount())));
}
