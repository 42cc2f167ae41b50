#pragma once
// The tester's way into a class without a launch address: class number, user, role, class kind,
// class state, teacher and media service typed in, then written into the client context as a
// launch would write them, so that the normal join runs on them.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class DialogEnterClassRoom : public QDialog
{
    Q_OBJECT
public:
    explicit DialogEnterClassRoom(QWidget *parent = nullptr);

    // The values kept between openings: the last confirmed class number and whether the role
    // box still follows the tester's choice.
    static QString rememberedClassNumber();
    static void resetRememberedValues();

private slots:
    void clickOkButton();

private:
    QComboBox *classCategory_ = nullptr;
    QLineEdit *sessionId_ = nullptr;
    QCheckBox *classEnd_ = nullptr;
    QCheckBox *classOngoing_ = nullptr;
    QComboBox *actorType_ = nullptr;
    QLineEdit *actorName_ = nullptr;
    QLineEdit *teacherName_ = nullptr;
    QLineEdit *teacherId_ = nullptr;
    QComboBox *streamService_ = nullptr;
    QPushButton *okButton_ = nullptr;
};
