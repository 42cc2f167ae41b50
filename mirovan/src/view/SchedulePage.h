#pragma once
// The start page: the client's first window outside a class. It creates the single main window
// and, for now, shows the product title.
#include <QWidget>
#include <memory>

class MainWindow;

class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulePage(QWidget *parent = nullptr);
    ~SchedulePage() override;

    // Builds the page and, the first time, the main window, which this page owns.
    void createAndInitMainUi();
    // Null until createAndInitMainUi has run.
    MainWindow *mainWindow() const;

private:
    std::unique_ptr<MainWindow> mainWindow_;
};
