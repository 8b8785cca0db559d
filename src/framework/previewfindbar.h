// The preview's find bar: a text box with next and previous buttons that searches the
// viewer's pages, highlights the match, goes to its page and says in the bar when the
// text is not there.
#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TppViewer;

class PreviewFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewFindBar(TppViewer *viewer, QWidget *parent = nullptr);

    QLineEdit *textBox() const { return m_text; }
    QLabel *resultLabel() const { return m_result; }
    // "Diferenciar acentos": off, letters match with or without their accents.
    QCheckBox *accentsBox() const { return m_accents; }
    // Ctrl+F "Localizar texto", F3 and Shift+F3, for the window to add: they work from
    // any of its controls. Disabled when the report turns text search off.
    QAction *openAction() const { return m_openAction; }
    QAction *nextAction() const { return m_nextAction; }
    QAction *previousAction() const { return m_previousAction; }

    // Shows the bar with the text box focused and its text selected; the report's
    // default search text is the box's placeholder.
    void open();
    // Hides the bar and its highlight; closed() follows.
    void closeBar();
    // Goes to the next (previous) match after (before) the one shown, or from the page
    // shown when the user has paged away; wraps around the report. False when the text
    // is nowhere in it.
    bool findNext();
    bool findPrevious();

Q_SIGNALS:
    // Hidden by Esc or its close button: the window gives the focus back to the page.
    void closed();

protected:
    // Enter and Shift+Enter search, Esc closes the bar, in the text box.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool find(bool forward);
    bool search(bool forward);
    void showResult(const QString &text, bool failed);

    TppViewer *m_viewer;
    QLineEdit *m_text;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
    QCheckBox *m_accents;
    QLabel *m_result;
    QAction *m_openAction;
    QAction *m_nextAction;
    QAction *m_previousAction;
    // The match shown: page and item, -1 when none.
    int m_page = -1;
    int m_item = -1;
};
