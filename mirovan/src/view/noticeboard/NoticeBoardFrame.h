#pragma once
// The class notice strip at the top of a large class's explore column: the teacher writes a
// notice of at most 150 characters and publishes it through the chat page; everybody sees the
// published notice or a line saying there is none. The explore frames create it, call
// updateStyle at once, and connect the chat channel to its slots.
#include <QFrame>

class NoticeEdit;
class QLabel;
class QPushButton;

class NoticeBoardFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxChars = 150;

    explicit NoticeBoardFrame(QWidget *parent = nullptr);

    void setEditable(bool editable);
    // Sets the frame's style by class mode and builds the widgets (once).
    void updateStyle();
    void clearNotice();
    void setEditing(bool on);
    bool isEditing() const { return editing_; }
    void refreshView();
    void setEditButtonEnabled(bool enable);
    QString currentNotice() const { return currentNotice_; }
    QString lastNotice() const { return lastNotice_; }

signals:
    // Percent-encoded.
    void publishNotice(QString msg);

public slots:
    void onRecvNotice(QString msg);
    void onEnablePublish();
    void onDisablePublish();
    void slot_onPublishNoticeResult(QString msg, bool result);

protected slots:
    void selectSave(bool checked = false);
    void selectCancel(bool checked = false);
    void editNotice(bool checked = false);
    void onInputChanged(int charCount, int lineCount);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();

    bool editable_ = false;
    bool editing_ = false;
    bool publishEnabled_ = false;
    NoticeEdit *noticeEdit_ = nullptr;
    QLabel *charCountLabel_ = nullptr;
    QFrame *buttonRow_ = nullptr;
    QPushButton *editButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QLabel *noNoticeLabel_ = nullptr;
    int noNoticeHeight_ = 73;
    QString currentNotice_;
    QString lastNotice_;
};
