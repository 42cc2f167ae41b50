#pragma once
// The choice of what a screen share shows (the full primary screen or an area of it, set later
// with the share frame) and whether the computer's sound goes with it. Runs modally as the main
// window's modal dialog; refuses to run while none can be shown.
#include <QDialog>
#include <QList>
#include <QToolButton>

class QCheckBox;
class QFrame;
class QLabel;

// One source of the dialog: a large checkable thumbnail with an icon and a text.
class ScreenshareThumbnaiButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ScreenshareThumbnaiButton(QWidget *parent);

    void setIcons(const QString &uncheckedPath, const QString &checkedPath);
    void setText(const QString &text);
    void setChecked(bool checked);
    QString shownIcon() const { return shownIcon_; }

private:
    QLabel *iconLabel_;
    QLabel *textLabel_;
    QString uncheckedPath_;
    QString checkedPath_;
    QString shownIcon_;
};

class ScreenshareDialog : public QDialog
{
    Q_OBJECT
public:
    ScreenshareDialog(QWidget *parent, bool showComputerSound);

    int exec() override;
    bool isFullScreen() const;
    bool isComputerSoundChecked() const;
    void setSelection(bool fullScreen, bool computerSound);

    QList<ScreenshareThumbnaiButton *> thumbnails() const { return thumbnails_; }
    QCheckBox *computerSoundBox() const { return computerSoundBox_; }
    QLabel *helpLabel() const { return helpLabel_; }
    QToolButton *startButton() const { return startButton_; }
    QToolButton *closeButton() const { return closeButton_; }

protected slots:
    void slot_onCancelBtnClicked();
    void slot_onStartBtnClicked();
    void slot_onThumbnaiBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ScreenshareThumbnaiButton *createThumbnail(const QString &objectName, const QString &textKey,
                                               const QString &uncheckedImage, const QString &checkedImage);
    void select(QToolButton *wanted);

    bool dragging_ = false;
    QPoint dragOrigin_{0, 0};
    QFrame *contentFrame_;
    QFrame *thumbnailFrame_;
    QLabel *titleLabel_;
    QToolButton *closeButton_;
    QCheckBox *computerSoundBox_ = nullptr;
    QLabel *helpLabel_;
    QToolButton *startButton_;
    QList<ScreenshareThumbnaiButton *> thumbnails_;
    ScreenshareThumbnaiButton *selectedThumbnail_ = nullptr;
    bool showComputerSound_;
};
