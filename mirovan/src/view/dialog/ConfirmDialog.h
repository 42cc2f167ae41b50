#pragma once
// The client's modal message box: a message, an OK button and, for inquiries, a cancel button,
// centred on the main window. Callers read the answer from isOkClicked() after exec().
#include <QDialog>
#include <QStringList>

class QLabel;

class ConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    enum Kind { TipKind = 1, InquiryKind = 2 };
    // Called with the dialog's result when exec() ends; user data is the caller's.
    using ResultCallback = void (*)(ConfirmDialog *dialog, int result, void *userData);

    // kind 1: OK alone; 2: OK and cancel. The two lists make further buttons (texts, object
    // names; as many as the shorter list). The caller owns the dialog.
    static ConfirmDialog *create(QWidget *parent, int kind, bool centreOnMainWindow,
                                 const QStringList &buttonTexts, const QStringList &buttonNames);
    ConfirmDialog(QWidget *parent, int kind, bool centreOnMainWindow,
                  const QStringList &buttonTexts, const QStringList &buttonNames);

    void setText(const QString &text);
    void setContent(const QString &content);
    void setResultCallback(ResultCallback callback, void *userData);
    bool isOkClicked() const;

public slots:
    // Returns 0 at once, showing nothing, without a main window or while it has a modal dialog.
    int exec() override;

private slots:
    void clickOk();
    void clickCancel();

private:
    void placeDialog(bool centreOnMainWindow);

    int kind_;
    bool okClicked_ = false;
    QLabel *textLabel_ = nullptr;
    QLabel *contentLabel_ = nullptr;
    ResultCallback callback_ = nullptr;
    void *callbackData_ = nullptr;
};
