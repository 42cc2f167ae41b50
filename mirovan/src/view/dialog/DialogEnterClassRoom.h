#pragma once
// Test-mode dialog in which the user and class records are typed as JSON when the client was
// started without a valid user and class.
#include <QDialog>

class QPlainTextEdit;

class DialogEnterClassRoom : public QDialog
{
    Q_OBJECT
public:
    explicit DialogEnterClassRoom(QWidget *parent = nullptr);

private slots:
    // Makes the typed records the current user and class, then closes the dialog.
    void enterClassRoom();

private:
    QPlainTextEdit *userEdit_;
    QPlainTextEdit *classEdit_;
};
