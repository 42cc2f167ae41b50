#pragma once
// The client's single main window, which shows a class. Widgets reach it through instance() to
// centre on it, parent popups and register their modal dialog; it is created hidden by the start page.
#include <QPointer>
#include <QWidget>

class QDialog;
class SchedulePage;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The process-wide main window: set by the constructor, cleared by the destructor.
    static MainWindow *instance();

    // The start page that created this window; the placement helpers use it while this one is hidden.
    void setStartPage(SchedulePage *page);
    SchedulePage *startPage() const;

    // One modal dialog at a time: a dialog registers itself for the time it runs.
    void setModalDialog(QDialog *dialog);
    bool hasNoModalDialog() const;
    // The registered dialog, null when none.
    QDialog *modalDialog() const;

    // Screen sharing runs from shareScreen() until unshareScreen(); popups stay open meanwhile.
    void shareScreen();
    void unshareScreen();
    bool isSharingScreen() const;

    // Shows or hides the window's mask with its message (the child "screenMask").
    void maskScreen(bool show, const QString &message);

    // Shows the window again in its full-screen state, which fills the work area.
    void restore();

public slots:
    void exitApp();
    // The client's own minimise: floating frames are hidden first and come back with the window.
    void minimize();

private:
    QPointer<SchedulePage> startPage_;
    QPointer<QDialog> modalDialog_;
    bool isSharingScreen_ = false;
};
