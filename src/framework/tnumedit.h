// Single-line edit box for one number with a fixed count of decimal places: plain
// text while focused, grouped and aligned drawing while not, keystroke filtering
// and an optional range check when the focus leaves.
#pragma once

#include <QLineEdit>

#include <functional>

class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    // Called with the box and the typed character before the box filters it; the
    // handler may change the character or cancel it with QChar(0).
    using KeyPressHandler = std::function<void(TNumEdit *sender, QChar &key)>;

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const { return m_alignment; }
    // Applies to the text while editing and to the unfocused drawing.
    void setAlignment(TAlignment alignment);

    int Decimals() const { return m_decimals; }
    // Rewrites the text from the value read before the change, with `decimals` places (0-255).
    void setDecimals(int decimals);

    // The range check on focus out is off while both bounds are 0.
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // Read from the text each time (digits and the first decimal separator count).
    double Value() const;
    // Rewrites the text in fixed format; selects it all while focused.
    void setValue(double value);

    // What the box draws while unfocused: the value grouped (ShowSeparator) or fixed.
    QString shownText() const;
    // The least width, in pixels, at which the box takes `text` typed and shows it whole.
    int widthToHold(const QString &text) const;

    void setOnKeyPress(KeyPressHandler handler) { m_onKeyPress = std::move(handler); }

Q_SIGNALS:
    // The box received the focus (after its text was made canonical).
    void entered();
    // The box lost the focus and the range check passed.
    void exited();
    // The range check failed on focus out. Without a connected slot the box beeps instead.
    void outOfRange();
    // A key went down, before the box's own character handling; the key is not consumed.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The character filter; returns the character to hand on (0: nothing).
    QChar filterCharacter(QChar key);
    bool fitsWidth(const QString &text) const;
    bool rangeCheckPasses() const;
    void selectAllIfFocused();

    TAlignment m_alignment = taRightJustify;
    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_selectAllOnClick = false;
    bool m_refocusing = false;
    KeyPressHandler m_onKeyPress;
};
