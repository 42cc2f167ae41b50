#include "view/chatviews/ChatWebView.h"

#include "model/ClassEntry.h"

#include <QDebug>

ChatWebView::ChatWebView(QWidget *parent) : QWidget(parent)
{
}

void ChatWebView::experienceLessonStatusChanged(const ClassEntry *entry)
{
    if (!entry)
        return;
    if (entry->getStatus() == 2) {
        runJavaScript(QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('start', %1+'000');")
                          .arg(entry->startTime().toSecsSinceEpoch()));
    } else if (entry->getStatus() == 3) {
        runJavaScript(QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('end', %1+'000');")
                          .arg(entry->getEndTime().toSecsSinceEpoch()));
    }
}

void ChatWebView::runJavaScript(const QString &script)
{
    qDebug().noquote() << "ChatWebView::runJavaScript:" + script;
    m_scripts.append(script);
}
