#pragma once
// The client's modal message box: a centred message, an OK button, an optional cancel button and
// any further buttons, over the main window. exec() always returns 0; the answer is read from
// isOk() or isResult() afterwards. An optional countdown closes it on its own.
#include "view/common/NinePatchBackground.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;

class ConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    // Kinds used by the callers; every kind but 1 has a cancel button.
    enum Kind { TipKind = 1, InquiryKind = 2 };

    // The i-th further button shows the i-th text and is named with the i-th name, for as many
    // entries as the shorter list has. The caller owns the dialog.
    static ConfirmDialog *create(QWidget *parent, int kind, bool centreOnMainWindow,
                                 const QStringList &buttonTexts = {}, const QStringList &buttonNames = {});
    ConfirmDialog(QWidget *parent, int kind, bool centreOnMainWindow,
                  const QStringList &buttonTexts = {}, const QStringList &buttonNames = {});

    // Texts are shown as plain text: messages may carry peer text.
    void setText(const QString &text);
    // Stored, and shown only by a dialog that has a "hinttext" label.
    void setContent(const QString &content);
    QString content() const;
    void setOkButtonText(const QString &text);
    void setCancelButtonText(const QString &text);
    void setOkButtonVisible(bool visible);
    void setCancelButtonVisible(bool visible);

    // Closes the dialog after the seconds, counting down in the roll-call message every second.
    void startAutoExit(int seconds);

    bool isOk() const;
    // "ok", "cancel" or the name of the further button that closed the dialog, case-insensitively.
    bool isResult(const QString &name) const;

    // Runs the dialog like exec(), but while another modal dialog is open it first waits for that
    // one to close, so a dialog that could not be shown yet is never taken for an answer. False
    // when the dialog was not shown (there is no main window) or was deleted while open.
    bool execWaiting();

public slots:
    void clickOk();
    void clickCancel();
    void otherButtonClicked();
    // Returns 0 at once, showing nothing, without a main window or while another modal dialog of
    // the main window is open; otherwise runs modally, registered with the main window.
    int exec() override;
    void slot_onTimerAutoExit();
    virtual void deleteLater();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupContent();
    void placeDialog(bool centreOnMainWindow);
    QPushButton *makeButton(const QString &name, const QString &caption, int width, bool blue);
    void stopAutoExit();

    int kind_;
    bool dragging_ = false;
    QPoint dragOffset_;
    QString message_;
    QString content_;
    bool okPressed_ = false;
    int scale_ = 1;
    NinePatchBackground background_;
    QStringList buttonTexts_;
    QStringList buttonNames_;
    QString result_;
    QTimer *autoExitTimer_ = nullptr; // child of the dialog
    int countdown_ = 0;
    bool shown_ = false;
    QLabel *textLabel_ = nullptr;
};
