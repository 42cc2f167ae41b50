#pragma once
// The update prompt: "a newer version" with its release notes and Update Now, with
// Cancel unless the update is forced, or "the latest version" with Ok. It only reports the
// choice; the main window deletes it. It cannot be closed before a button is pressed.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class CheckUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    CheckUpdateDialog(bool hasNewVersion, bool needCancelButton, QWidget *parent);

    void setUpdateInfoContent(const QString &content);
    QString updateInfoContent() const { return content_; }

    QPushButton *mainButton() const { return mainButton_; }
    QPushButton *cancelButton() const { return cancelButton_; }
    QTextEdit *releaseNotes() const { return notes_; }
    QLabel *messageLabel() const { return message_; }

signals:
    void acceptUpdate(bool need_cancel_button);
    void rejectUpdate();
    void noUpdate();

public slots:
    void accepted();
    void rejected();
    // Runs modally as the main window's modal dialog; while another one is open it waits for
    // that one to close first. 0 at once without a main window.
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *message_ = nullptr;
    QTextEdit *notes_ = nullptr;
    QPushButton *mainButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QString content_;
    bool hasNewVersion_;
    bool needCancelButton_;
    bool answered_ = false;
};
