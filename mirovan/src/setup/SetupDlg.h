#pragma once
// The modal settings dialog opened inside a class: a title bar, navigation buttons on the left
// and the pages on the right (general for teachers of some classes, audio, video). While it is
// open it owns the local device test; it marks the devices as checked and ends a running remote
// check when it closes. Every opening lands on the video page.
#include <QDialog>

#include <functional>

class QButtonGroup;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class SetupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SetupDlg(QWidget *parent = nullptr);
    ~SetupDlg() override;

    // 0 without showing when there is no main window or another modal dialog is open.
    int exec() override;
    QStackedWidget *pages() const { return m_pages; }

signals:
    void signal_updateUI();

public slots:
    void slot_close();
    void slot_updateUI();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The page is made after its button, so that the button comes first in the focus order.
    void addPage(const QString &name, const char *textKey, const std::function<QWidget *()> &makePage);
    static bool hasGeneralPage();

    QButtonGroup *m_navigation = nullptr;
    QPushButton *m_videoButton = nullptr;
    QVBoxLayout *m_left = nullptr;
    QStackedWidget *m_pages = nullptr;
};
