// The numeric edit box: text/value conversion, focus rules, unfocused drawing and
// the keystroke filter.
#include "framework/tnumedit.h"

#include "framework/keycharacter.h"
#include "framework/numbertext.h"
#include "framework/systembeep.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace Qt::StringLiterals;

namespace {
// QLineEdit's own inner margins around the text, in pixels.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

Qt::Alignment qtAlignment(TNumEdit::TAlignment a)
{
    // Top-aligned like a native single-line edit, so focused and unfocused text line up.
    switch (a) {
    case TNumEdit::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignTop;
    case TNumEdit::taCenter:
        return Qt::AlignHCenter | Qt::AlignTop;
    case TNumEdit::taRightJustify:
        break;
    }
    return Qt::AlignRight | Qt::AlignTop;
}
} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(qtAlignment(m_alignment));
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment));
    selectAllIfFocused();
}

void TNumEdit::setDecimals(int decimals)
{
    const double value = Value();
    m_decimals = qBound(0, decimals, 255);
    setText(NumberText::fixed(value, m_decimals));
    selectAllIfFocused();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    // A box never put in the designer still reads its name as 0, like the designer shows it.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return NumberText::toValue(text());
}

void TNumEdit::setValue(double value)
{
    setText(NumberText::fixed(value, m_decimals));
    selectAllIfFocused();
    update();
}

QString TNumEdit::shownText() const
{
    const double value = Value();
    return m_showSeparator ? NumberText::number(value, m_decimals)
                           : NumberText::fixed(value, m_decimals);
}

void TNumEdit::selectAllIfFocused()
{
    if (hasFocus())
        selectAll();
}

bool TNumEdit::rangeCheckPasses() const
{
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double value = Value();
    return !(value > m_maxValue || value < m_minValue);
}

bool TNumEdit::event(QEvent *event)
{
    // Ctrl+letter keys other than copy, cut and paste are refused as characters, so they
    // must stay available as window shortcuts instead of being claimed for editing.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QChar c = KeyCharacter::of(ke);
        if (!c.isNull() && c.unicode() < 32 && c != QChar(KeyCharacter::CtrlC)
            && c != QChar(KeyCharacter::CtrlV) && c != QChar(KeyCharacter::CtrlX)
            && c != QChar(KeyCharacter::Backspace)) {
            return QWidget::event(event);
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    if (m_refocusing) {
        QLineEdit::focusInEvent(event);
        return;
    }
    setText(NumberText::fixed(Value(), m_decimals));
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
    selectAll();
    // The mouse press that gave the focus arrives next; it must not undo the selection.
    m_selectAllOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_selectAllOnClick = false;
    // A popup or a window switch does not leave the box for good.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason
        || m_refocusing)
        return;
    if (!rangeCheckPasses()) {
        static const QMetaMethod signal = QMetaMethod::fromSignal(&TNumEdit::outOfRange);
        if (isSignalConnected(signal))
            Q_EMIT outOfRange();
        else
            SystemBeep::beep();
        selectAll();
        m_refocusing = true;
        setFocus(Qt::OtherFocusReason);
        m_refocusing = false;
        return;
    }
    update();
    Q_EMIT exited();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool selectAllAfter = m_selectAllOnClick && event->button() == Qt::LeftButton;
    m_selectAllOnClick = false;
    QLineEdit::mousePressEvent(event);
    if (selectAllAfter)
        selectAll();
}

bool TNumEdit::fitsWidth(const QString &candidate) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    const int available = contents.width() - 2 * kHorizontalMargin;
    return fontMetrics().horizontalAdvance(candidate) < available;
}

int TNumEdit::widthToHold(const QString &text) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    // fitsWidth's rule, solved for the width: the frame and margins take the same at any width.
    return fontMetrics().horizontalAdvance(text) + 2 * kHorizontalMargin + 1 + (width() - contents.width());
}

QChar TNumEdit::filterCharacter(QChar k)
{
    const QChar decimal = FormatSettings::current().decimalSeparator;
    const QString current = text();
    const qsizetype length = current.size();
    const qsizetype selLength = selectedText().size();
    const qsizetype caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool wholeSelected = selLength == length;

    if (!k.isNull()) {
        if (k == u',' || k == u'.')
            k = decimal;
        const char16_t u = k.unicode();
        bool accepted = u == KeyCharacter::CtrlC || u == KeyCharacter::Backspace
            || u == KeyCharacter::CtrlV || u == KeyCharacter::CtrlX || k == u',' || k == u'-'
            || k == u'.' || k == decimal || (u >= u'0' && u <= u'9');
        if (accepted && k != u'-' && Value() < 0 && caret == 0 && selLength == 0)
            accepted = false; // nothing goes in front of the minus sign
        if (accepted && k == decimal && m_decimals == 0)
            accepted = false;
        if (!accepted) {
            SystemBeep::beep();
            k = QChar();
        }
    }

    if (k == u'-' && !wholeSelected) {
        const double value = Value();
        QString changed = current;
        if (value > 0)
            changed.prepend(u'-');
        else if (value < 0)
            changed.remove(0, 1);
        if (changed != current)
            setText(changed);
        setCursorPosition(int(caret + changed.size() - length));
        return QChar();
    }

    if (!k.isNull() && k == decimal) {
        const qsizetype existing = current.indexOf(decimal);
        if (existing >= 0 && !wholeSelected) {
            setCursorPosition(int(existing + 1));
            return QChar();
        }
        if (!wholeSelected && caret + m_decimals < length) {
            setText(current.left(caret + m_decimals));
            setCursorPosition(int(caret));
        }
    }

    if (!k.isNull()) {
        const QString now = text();
        const qsizetype p = now.indexOf(decimal) + 1; // counted from 1; 0 = none
        const qsizetype pos = hasSelectedText() ? selectionStart() : cursorPosition();
        if (p > 0 && pos >= p && now.size() - p >= m_decimals && !hasSelectedText()) {
            const char16_t u = k.unicode();
            if (pos < now.size() && u != KeyCharacter::Backspace && u != KeyCharacter::CtrlC
                && u != KeyCharacter::CtrlX) {
                setText(now.left(now.size() - 1));
                setCursorPosition(int(pos));
            } else if (pos == now.size() && u != KeyCharacter::Backspace) {
                SystemBeep::beep();
                return QChar();
            }
        }
    }
    return k;
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown(event->key(), event->modifiers());
    QChar k = KeyCharacter::of(event);
    if (isReadOnly()) {
        // The filter rewrites the text (sign, cut decimals); a read-only box keeps it.
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (k.isNull()) {
        // Text that is no character message (Alt+key) is not typed into the box.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            event->ignore();
            return;
        }
        // Navigation and editing keys that type no character (arrows, Delete, Home...).
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (m_onKeyPress)
        m_onKeyPress(this, k);
    const QChar original = KeyCharacter::of(event);
    k = filterCharacter(k);
    if (k.isNull()) {
        // A refused Enter or Escape still reaches the window (default and cancel buttons).
        if (original == QChar(KeyCharacter::Enter) || original == QChar(KeyCharacter::Escape))
            event->ignore();
        else
            event->accept();
        return;
    }
    const char16_t u = k.unicode();
    if (u == KeyCharacter::Backspace) {
        backspace();
    } else if (u == KeyCharacter::CtrlC) {
        copy();
    } else if (u == KeyCharacter::CtrlV) {
        paste();
    } else if (u == KeyCharacter::CtrlX) {
        cut();
    } else if (u >= 32) {
        // The box does not scroll: a character that would not fit is dropped.
        QString candidate = text();
        const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
        candidate.replace(start, selectedText().size(), QString(k));
        if (fitsWidth(candidate))
            insert(QString(k));
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                        .marginsRemoved(textMargins());
    // The background is the box's own colour, enabled or not.
    painter.fillRect(r, palette().color(QPalette::Active, QPalette::Base));

    const QString shown = shownText();
    const QFontMetrics fm = fontMetrics();
    const int width = fm.horizontalAdvance(shown);
    int left = r.left() + kHorizontalMargin;
    if (m_alignment == taRightJustify)
        left = r.left() + r.width() - width - kHorizontalMargin - 1;
    else if (m_alignment == taCenter)
        left = r.left() + (r.width() - width) / 2;

    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::Text));
    painter.drawText(QPoint(left, r.top() + kVerticalMargin + fm.ascent()), shown);
}
