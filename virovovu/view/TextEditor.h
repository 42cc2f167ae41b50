#pragma once
// The transparent, borderless editor laid over the drawing widget while a text is typed in place:
// it shows the text in the room's font and colour where the text stroke will be painted, keeps
// the text within its length limit and reports changes, releases and leaving.
#include <QColor>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>

class TextEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 2000;

    explicit TextEditor(QWidget *parent);

    // Shows the editor with the keyboard focus and the text cursor at the end; changes are
    // reported from here on.
    void beginEdit();
    // Stops reporting, clears and hides the editor.
    void endEdit();
    bool isEditing() const { return m_editing; }
    // The editor reaches from (x, y) to the parent's bottom-right corner.
    void setPosition(int x, int y);
    void setTextColor(const QColor &colour);
    QColor textColor() const { return m_textColor; }
    // The rectangle the text occupies, in editor coordinates.
    QRect textRect() const;

signals:
    void signal_focusLeft();
    void signal_textChanged(bool appended);
    void signal_mouseRelease(QPoint &pos);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void onTextChanged();
    void onTextAreaChanged() {}

private:
    QSize availableSize() const;

    bool m_editing = false;
    QString m_lastText;
    QColor m_textColor;
};
