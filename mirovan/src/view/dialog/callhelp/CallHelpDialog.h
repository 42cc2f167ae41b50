#pragma once
// A small frameless dialog in which a class member asks for help: one of three reasons, an
// optional detail of up to 200 characters, and a confirmation that raises the client-wide help
// request. It is dragged by any free point of its surface.
#include "view/common/NinePatchBackground.h"

#include <QDialog>
#include <QPoint>

class HelpReasonEdit;
class QFrame;
class QLabel;
class QPushButton;

class CallHelpDialog : public QDialog
{
    Q_OBJECT
public:
    // Reason numbers, as the request carries them.
    enum Reason { NoReason = 0, StudentReason = 1, TeacherReason = 2, NetworkReason = 3 };

    explicit CallHelpDialog(QWidget *parent = nullptr);

    bool isSubmitted() const { return submitted_ != 0; }
    int reason() const { return reason_; }

protected slots:
    void clickOk();
    void clickCancel();
    void selectStudentReason();
    void selectTeacherReason();
    void selectNetReason();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupForm();
    QFrame *createReasonFrame(const QString &textKey, QLabel **radio);
    QFrame *createButtonRow();
    void selectReason(int reason);

    QLabel *studentRadio_ = nullptr; // children
    QLabel *teacherRadio_ = nullptr;
    QLabel *networkRadio_ = nullptr;
    QFrame *studentFrame_ = nullptr;
    QFrame *teacherFrame_ = nullptr;
    QFrame *networkFrame_ = nullptr;
    HelpReasonEdit *detailEdit_ = nullptr;
    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    int reason_ = NoReason;
    int scale_ = 1;
    int baseHeight_ = 300;
    int baseWidth_ = 340;
    bool dragging_ = false;
    QPoint dragOffset_;
    int submitted_ = 0;
    NinePatchBackground background_;
};
