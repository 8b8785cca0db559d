// The preview window: a report's pages in the screen viewer, with paging buttons, a
// page-number box, a zoom list, navigation keys, printing and a pop-up menu whose
// shortcuts work from any control.
#pragma once

#include "reportengine/pagemodel.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class PreviewFindBar;
class PreviewLayoutProgress;
class QToolButton;
class ThumbnailStrip;
class Report;
class ReportRunner;
class TNumEdit;
class TppViewer;

namespace Ui {
class TCF_Preview7;
}

class TCF_Preview7 : public QDialog
{
    Q_OBJECT

public:
    explicit TCF_Preview7(QWidget *parent = nullptr);
    ~TCF_Preview7() override;

    // Attaches `report` to the viewer and shows the window modally (maximised); returns
    // when it closes. The pages are generated when the page-number box first gets the
    // focus: the first page shows at once, the others follow while the window is open.
    // The report's device type is the caller's business.
    void Execute(Report *report);
    // Attaches `report` to the viewer as Execute does, without showing the window; the
    // window runs it for the viewer. Null attaches none.
    void setReport(Report *report);
    Report *report() const;
    // The window's run of the attached report (null without one).
    ReportRunner *runner() const { return m_runner.get(); }
    // As Execute, for pages already made (an opened archive): no report is attached and
    // printing prints these pages. The caption names them ("Visualização - " and their
    // title), and their outline shows when they carry one to show.
    void ExecutePages(PageModelPtr pages);

    // True once the pages were generated during the current showing.
    bool Executed() const { return m_executed; }

    QFrame *ToolBar1() const;
    QToolButton *B_Sair() const;
    QToolButton *B_Imprime() const;
    QToolButton *SpeedButton3() const;
    QToolButton *SpeedButton4() const;
    QToolButton *SpeedButton5() const;
    QToolButton *SpeedButton6() const;
    TNumEdit *NumEdit1() const;
    QComboBox *AdrockComboBox1() const;
    TppViewer *ppViewer1() const;
    QLabel *L_Status() const;
    QMenu *PopupMenu1() const { return m_popupMenu; }
    PreviewFindBar *FindBar() const { return m_findBar; }
    ThumbnailStrip *Thumbnails() const { return m_thumbnails; }
    // The strip that follows a long layout after the first page and can cancel it.
    PreviewLayoutProgress *LayoutProgress() const { return m_layoutProgress; }
    QAction *Imprime1() const;
    QAction *Irparapgina1() const;
    QAction *Zoom1() const;
    QAction *Sair1() const;

public Q_SLOTS:
    void FormShow(QObject *Sender);
    void NumEdit1Enter(QObject *Sender);
    // Goes to the page in the box. A value that is no whole number, or too large for
    // an integer, throws ModuleError and leaves the page as it is.
    void NumEdit1Exit(QObject *Sender);
    void NumEdit1KeyDown(QObject *Sender, int key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);
    void SpeedButton3Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void SpeedButton5Click(QObject *Sender);
    void SpeedButton6Click(QObject *Sender);
    void AdrockComboBox1Change(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Irparapgina1Click(QObject *Sender);
    void Zoom1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Pages nobody sees are not laid out any further.
    void hideEvent(QHideEvent *event) override;

private:
    // The constructor's steps, in order.
    void styleToolBar();
    void setUpPageBox();
    void setUpViewer();
    void setUpPopupMenu();
    // The find bar, the layout progress strip and the thumbnails around the viewer.
    void addSidePanels();
    void connectHandlers();
    // Runs a handler through the error display.
    template <typename F>
    void handle(F &&body);
    // The layout failed after the first page: shown like a failure of the first, and the
    // next entry into the page-number box generates again.
    void generationFailed();
    // Runs a paging request that may wait for pages still to be laid out (the last page,
    // a typed page far ahead) with the progress dialog of a long wait.
    void waitForPages(const std::function<void()> &request);
    // The person gave up the layout: it stops, and the pages laid out so far stay in sight.
    void cancelLayout();
    // Widens the page-number box (and moves the controls right of it) to take and show
    // every page number the report has; while pages are still being laid out, from the
    // thousandth on, numbers of one digit more than those laid out.
    void fitPageBox();
    // The box `width` pixels wide, never narrower than designed.
    void setPageBoxWidth(int width);

    Ui::TCF_Preview7 *ui;
    QMenu *m_popupMenu;
    PreviewFindBar *m_findBar = nullptr;
    ThumbnailStrip *m_thumbnails = nullptr;
    PreviewLayoutProgress *m_layoutProgress = nullptr;
    PageModelPtr m_pages;
    std::unique_ptr<ReportRunner> m_runner;
    bool m_executed = false;
    // The box's focus-in from getting the window back is no entry into the box, except
    // the first one after showing, which is how the window opens.
    bool m_activated = false;
    bool m_skipEnter = false;
    // The page-number box's designed width, and the places it widens from.
    int m_boxWidth = 0;
    QList<std::pair<QWidget *, QRect>> m_rightOfBox;
};

// The module-wide preview window: callers that create one store it here and release it
// through it. The window itself never reads it.
extern QPointer<TCF_Preview7> CF_Preview7;
