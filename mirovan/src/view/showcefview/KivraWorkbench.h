#pragma once
// The single web workbench window that the start page opens, raises and closes by address. Its
// title bar lies in a strip window over the top 32 pixels of the page, which clicks the page
// where it is pressed. A closed workbench is gone: the next request makes a new one.
#include "view/headview/HeaderStripWindow.h"
#include "view/showcefview/CefWebWindow.h"
#include "view/showcefview/WebWindowDragBar.h"

#include <QWidget>

class KivraWorkbenchDragBar : public WebWindowDragBar
{
    Q_OBJECT
public:
    explicit KivraWorkbenchDragBar(QWidget *window);
    void initUi() override;
};

class KivraWorkbenchHeaderbarContainer : public HeaderStripWindow
{
    Q_OBJECT
public:
    explicit KivraWorkbenchHeaderbarContainer(QWidget *webView);

protected:
    void clickPage(int x, int y) override;
};

class KivraWorkbench : public CefWebWindow
{
    Q_OBJECT
public:
    // Created on first use without parent; a window alive at process exit is deleted then.
    static KivraWorkbench *instance();
    // The workbench if one exists now, without creating it.
    static KivraWorkbench *existing();

    void initView();
    void showView(QString url);
    void openUrl(const QString &url);
    bool isOpen() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    KivraWorkbenchHeaderbarContainer *headerContainer() const { return headerContainer_; }
    KivraWorkbenchDragBar *titleBar() const { return titleBar_; }

public slots:
    void slot_minClicked() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KivraWorkbench();
    ~KivraWorkbench() override;
    void followHeader();

    KivraWorkbenchHeaderbarContainer *headerContainer_ = nullptr;
    KivraWorkbenchDragBar *titleBar_ = nullptr;
    QString address_;
};
