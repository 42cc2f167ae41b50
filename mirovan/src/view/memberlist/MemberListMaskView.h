#pragma once
// The cover of the member list while the chat service is not connected: an animated picture
// above one line of text.
#include <QFrame>

class QLabel;

class MemberListMaskView : public QFrame
{
    Q_OBJECT
public:
    explicit MemberListMaskView(QWidget *parent = nullptr);

    void setupUi();
    // An empty key keeps the text shown last.
    void setShown(bool show, const QString &textKey);
    QString textKey() const { return m_textKey; }
    QString text() const;

private:
    QString m_textKey = QStringLiteral("waitjoinclassroom");
    QLabel *m_textLabel = nullptr;
    int m_unit = 1;
};
