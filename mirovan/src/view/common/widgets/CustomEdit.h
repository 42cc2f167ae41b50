#pragma once
// The client's multi-line plain-text input: a character limit that trims what is typed or
// pasted beyond it, a hint text shown in its own style while the field is empty and without
// focus, a fixed line spacing, and a display-only mode.
#include <QTextEdit>

class CustomEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CustomEdit(QWidget *parent = nullptr);

    // Applies from the next change on; text already present is not trimmed.
    void setMaxTextLength(int length);
    int maxTextLength() const { return maxLength_; }
    // The document then drops its oldest lines beyond the count.
    void setMaxBlockCount(int count);
    int maxBlockCount() const { return maxBlockCount_; }
    // Style-sheet files for the hint state and the input state; applied when the state changes.
    void setStyleSheetFiles(const QString &hintFile, const QString &normalFile);
    // An empty field without focus shows the hint at once.
    void setHintText(const QString &text);
    QString hintText() const { return hintText_; }
    // Only the first call reaches the text; later calls only store the value.
    void setLineSpacing(int pixels);
    int lineSpacing() const { return lineSpacing_; }
    // Shows text without taking keys or showing a cursor; mouse selection still works.
    void setDisplayOnly(bool displayOnly);
    bool isDisplayOnly() const { return displayOnly_; }
    bool isHintShown() const { return hintShown_; }
    // The user's own text: empty while the field shows the hint in its place.
    QString userText() const;

    void moveCursorToEnd();
    void scrollToTop();

protected slots:
    void inputTextChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // Switches between the hint state (true) and the input state (false).
    virtual void updateHint(bool showHint);
    // Runs after every text change, with the final text.
    virtual void textLengthChanged();

private:
    // Replaces the content without the change counting as the user's.
    void setOwnText(const QString &text);

    int maxLength_ = 2000;
    int maxBlockCount_ = 2000;
    QString hintText_;
    QString hintStyleFile_;
    QString normalStyleFile_;
    int lineSpacing_ = 5;
    bool lineSpacingApplied_ = false;
    bool hintShown_ = false;
    bool displayOnly_ = false;
    // The field holds the hint text that updateHint put there, not text of the user.
    bool hintTextInField_ = false;
    bool settingOwnText_ = false;
};
