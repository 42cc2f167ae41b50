#pragma once
// A small frameless popup with one address line: Enter hands the typed text out, closes and
// deletes the dialog; clicking elsewhere only hides it.
#include <QFrame>

class QHBoxLayout;
class QLineEdit;
class QSpacerItem;

class OpenUrlDialog : public QFrame
{
    Q_OBJECT
public:
    explicit OpenUrlDialog(QWidget *parent = nullptr);
    ~OpenUrlDialog() override;

    QLineEdit *lineEdit() const;

signals:
    void signal_onOpenUrl(QString url);
    void signal_hide();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void onGotoButtonClicked();
    void onEnterLineEdit(int oldPosition, int newPosition);

private:
    // The generated form: layouts, frame and line edit in creation order.
    struct Form
    {
        QHBoxLayout *horizontalLayout = nullptr;
        QFrame *frame = nullptr;
        QHBoxLayout *horizontalLayout_2 = nullptr;
        QLineEdit *lineEdit = nullptr;
        void setupUi(QFrame *dialog);
    };
    Form *ui_;
    bool focusStyled_ = false;
};
