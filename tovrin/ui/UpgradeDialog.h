#pragma once
// The updater's one window: progress of an upgrade, a Cancel button, then the result with a
// button that starts the client or asks for a manual update. Frameless, moved by dragging.
// Until a result is shown neither closing nor Escape ends it: the first attempt asks to cancel,
// later ones are refused. Main thread only.
#include <QDialog>
#include <QPoint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class UpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    enum class UpgradeDialogState { Running, CancelRequested, ClosedByUser, ResultFailed, ResultSucceeded };

    explicit UpgradeDialog(QWidget *parent = nullptr);

    void setProgress(int value);
    void showCanceling();
    void showUpgradeResult(bool success);
    void showCancelResult(bool success);

    UpgradeDialogState state() const { return state_; }
    int progress() const { return progress_; }
    QString labelText() const;
    QString buttonText() const;

signals:
    void cancelUpgrade();
    void openMaster();
    void manualUpgrade();
    void dialogClosed();

public:
    // Overrides QDialog's slot without becoming one of this class: its meta-object holds the four
    // signals and buttonPressed alone.
    void reject() override;

public slots:
    void buttonPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool hasResult() const;
    // A close or Escape while the upgrade runs; false when it is refused.
    bool closeRequested();
    void showResult(const char *label, const char *button, bool succeeded);

    QLabel *label_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QPushButton *button_ = nullptr;
    QPoint dragOffset_;
    bool dragging_ = false;
    int progress_ = 0;
    UpgradeDialogState state_ = UpgradeDialogState::Running;
};

} // namespace ui
