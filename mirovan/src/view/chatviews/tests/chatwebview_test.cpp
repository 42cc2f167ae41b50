// The chat page's announcement of an experience lesson's start and end.
#include "view/chatviews/ChatWebView.h"

#include "model/ClassEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatWebView, ExperienceLessonStatusRunsTheHintScript)
{
    ClassEntry entry(QStringLiteral(R"({"id":"x1","lessonType":2,"startTime":"2024-03-05 09:00:00",)"
                                    R"("endTime":"2024-03-05 10:00:00"})"));
    const qint64 start = entry.startTime().toSecsSinceEpoch();
    const qint64 end = entry.getEndTime().toSecsSinceEpoch();
    struct Case
    {
        int status;
        QString script;
    };
    const Case cases[] = {
        {1, QString()},
        {2, QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('start', %1+'000');").arg(start)},
        {3, QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('end', %1+'000');").arg(end)},
        {4, QString()},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.status);
        ChatWebView chat;
        entry.setStatus(item.status);
        chat.experienceLessonStatusChanged(&entry);
        EXPECT_EQ(chat.executedScripts(), item.script.isEmpty() ? QStringList() : QStringList{item.script});
    }
    ChatWebView chat;
    chat.experienceLessonStatusChanged(nullptr);
    EXPECT_TRUE(chat.executedScripts().isEmpty());
}

} // namespace
