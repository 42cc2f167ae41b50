#pragma once
// The dice window: the dice page with its 3D die in an off-screen browser view under a title
// row. On the teacher's client a click on the resting die draws the next number; on every
// client a number spins the die to it. Closing waits for the browser view to close first.
#include "modules/cef-web-adapter/CefDiceWebAdapter.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "view/common/basedragview/BaseDragFrame.h"

#include <QPointer>


class DiceDisplayDialog : public BaseDragFrame
{
    Q_OBJECT
public:
    explicit DiceDisplayDialog(QWidget *parent);
    ~DiceDisplayDialog() override;

    void setAnchorWidget(QWidget *anchor) { anchorWidget_ = anchor; }
    void setClosable(bool closable) { showCloseButton_ = closable; }
    void setFrameSize(int width, int height)
    {
        frameWidth_ = width;
        frameHeight_ = height;
    }
    void showDiceAnimation(int number);

    int number() const { return m_number; }
    CefWebViewOsr *webView() const { return m_webView; }
    CefDiceWebAdapter *webAdapter() const { return m_webAdapter; }
    // The page address loaded: the released local copy, or the hosted fallback.
    QString pageUrl() const { return m_pageUrl; }

signals:
    void signal_numberChanged(int number);
    void signal_diceClose();

protected slots:
    void slot_onUserClickDice(bool restart);
    void slot_reload();
    void slot_onRequestCenterWindow(QString type);
    void slot_onWindowCloseRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void initContent(QWidget *content) override;
    void onCloseClicked() override;

private:
    void initViewResetWebadapter();
    // The role's page copied into the local assets folder; empty when that failed.
    QString releaseDicePage() const;

    int m_number = 0;
    QPointer<CefWebViewOsr> m_webView;
    QPointer<CefDiceWebAdapter> m_webAdapter;
    QString m_pageUrl;
};
