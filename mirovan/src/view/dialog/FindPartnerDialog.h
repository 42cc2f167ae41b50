#pragma once
// The self-running prompt before a student enters a grouped class: it says a partner is being
// looked for, two seconds later names the group the student joined, and two seconds after that
// closes as if OK had been pressed. A ConfirmDialog whose own buttons lie under an overlay panel.
#include "view/dialog/ConfirmDialog.h"

class QFrame;
class QLabel;
class QToolButton;

class FINDPARTNERDIALOG : public ConfirmDialog
{
    Q_OBJECT
public:
    FINDPARTNERDIALOG(QWidget *parent, int kind, bool centreOnMainWindow,
                      const QStringList &buttonTexts = {}, const QStringList &buttonNames = {});

    // Builds the overlay panel and starts the sequence.
    void setupPartnerUi();

signals:
    void sendGroupName(QString groupNameText);

public slots:
    void ReceivedGroupName(QString groupNameText);
    void showJoinText();
    void hideDialog();

private:
    QFrame *panel_ = nullptr;
    QLabel *iconLabel_ = nullptr;
    QLabel *textLabel_ = nullptr;
    QLabel *joinLabel_ = nullptr;
    QToolButton *closeButton_ = nullptr;
};
