#pragma once
// The text box of the chat input: plain text, pasted pictures and picture files, pictures from
// a screen snapshot. Return sends the content piece by piece (each text run one message, each
// picture through sendpicByChat) within 500 characters, 5 pictures and 4 MiB a picture, and in
// large classes 3 sends per 5 seconds.
#include <QTextEdit>

class CommonHintBar;
class QTimer;

class MyChatEdit : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;
    static constexpr int kMaxPictures = 5;
    static constexpr qint64 kMaxPictureBytes = 4194304;
    static constexpr int kRateWindowMs = 5000;
    static constexpr int kRateSends = 3;
    // Image format properties of an inserted picture.
    static constexpr int kNaturalWidth = QTextFormat::UserProperty + 1;
    static constexpr int kNaturalHeight = QTextFormat::UserProperty + 2;
    static constexpr int kLocalPath = QTextFormat::UserProperty + 3;

    explicit MyChatEdit(QWidget *parent = nullptr);

    void onChatLogInSuccess();
    void onChatDisconnect();
    void setUnspeakState(bool prohibit);
    void reset();

    bool isLoggedIn() const { return m_loggedIn; }
    bool isTooFast() const { return m_tooFast; }
    QString placeholder() const { return m_placeholder; }
    // The hint shown last; empty before the first.
    QString hintText() const;
    int pictureCount() const;

signals:
    void confirmSend(const QString &message, bool valid);
    void confirmSendInExperienceLesson(const QString &message);
    void areaheighChanged(int);

public slots:
    void slot_sendChatMsg();

protected slots:
    void slotTextChanged();
    void textAreaChanged();
    void resetTimer();
    void slot_insertImage(const QString &filename, int width, int height, const QString &localpath);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void sendChatMsg();
    void sendMsgOneByOne();
    void showHint(const QString &key);
    void setPlaceholder(const QString &key);
    void moveCursorBack();

    int m_heightMargin = 11;
    int m_maxDocumentHeight = 60;
    bool m_loggedIn = false;
    bool m_tooFast = false;
    int m_sendsInWindow = 0;
    QTimer *m_rateTimer = nullptr;
    QString m_placeholder;
    CommonHintBar *m_hintBar = nullptr;
};
