#pragma once
// The generic web window the start page opens for a request (percent-encoded JSON with "url"
// and "title"), one window per request. Its title is set once: the request's, else the page's
// first title. It closes without waiting for the browser.
#include "view/showcefview/CefWebWindow.h"
#include "view/showcefview/WebWindowDragBar.h"

class QLabel;

class ShowCefViewDragBar : public WebWindowDragBar
{
    Q_OBJECT
public:
    explicit ShowCefViewDragBar(QWidget *window);

    void initUi() override;
    virtual QLabel *createTitleLabel();
    void setTitleText(const QString &text);
    QLabel *titleLabel() const { return titleLabel_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *titleLabel_ = nullptr;
};

class ShowCefView : public CefWebWindow
{
    Q_OBJECT
public:
    explicit ShowCefView(QWidget *parent);
    ~ShowCefView() override;

    void initView();
    void showView(QString json);
    void openUrl(const QString &url);
    QString address() const { return address_; }
    QString title() const { return title_; }
    ShowCefViewDragBar *titleBar() const { return titleBar_; }

signals:
    void signal_deleteThis(QWidget *window);
    void signal_closethis();

public slots:
    void slot_titleChanged(const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString address_;
    QString title_;
    ShowCefViewDragBar *titleBar_ = nullptr;
};
