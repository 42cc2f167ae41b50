#pragma once
// A teacher in a running class whose signalling session hands every message it sends to the
// test, with the students known as joined.
#include "ClassBoardFixture.h"

#include "RoleBoardSupport.h"

#include "adapter/imsession/DefaultImSession.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/RunTimeState.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "utils/uisettings/UISettings.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/common/ToastTipManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace teacherboardtest {

// Whether the toast of that string key shows, by its key or by its text.
inline bool toastShown(const char *key)
{
    ToastTipManager *toasts = ToastTipManager::instance();
    return toasts->isToastShown(QString::fromLatin1(key)) ||
           toasts->isToastShown(UISettings::instance()->getString(QString::fromLatin1(key)));
}

class TeacherBoardFixture : public classboardtest::ClassBoardFixture
{
protected:
    void joinRunningClass(const QStringList &students, const char *category = "1vsN", const QJsonObject &extra = {})
    {
        joinClassOfStatus(2, students, category, extra);
    }

    void joinClassOfStatus(int status, const QStringList &students, const char *category = "1vsN",
                           const QJsonObject &extra = {})
    {
        ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), status, category, extra));
        ASSERT_NE(board(), nullptr);
        setInRoom(true);
        ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
        ASSERT_NO_FATAL_FAILURE(deliverJoins(students));
        sent.clear();
    }

    // The share's source dialog answers with its start button.
    void answerShareDialogWithStart()
    {
        answerer->custom = [](QWidget *dialog) {
            auto *source = qobject_cast<ScreenshareDialog *>(dialog);
            if (source)
                QMetaObject::invokeMethod(source->startButton(), "click", Qt::QueuedConnection);
            return source != nullptr;
        };
    }

    TeacherClassBoard *board() const { return qobject_cast<TeacherClassBoard *>(classBoard()); }

    // The commands sent in "api" messages of that name (the "command" object), with receivers.
    QList<QPair<QJsonObject, QString>> commands(const char *api, const QString &cmd) const
    {
        QList<QPair<QJsonObject, QString>> found;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api").toString() != QLatin1String(api))
                continue;
            const QJsonObject command = json.value("command").toObject();
            if (command.value("cmd").toString() == cmd)
                found.append({command, message.second});
        }
        return found;
    }

    // The messages of that "api" sent so far.
    QList<QJsonObject> apiMessages(const char *api) const
    {
        QList<QJsonObject> found;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api").toString() == QLatin1String(api))
                found.append(json);
        }
        return found;
    }

    // Waits until the document of that file name is the front one.
    static bool waitForFrontDocument(const QString &docName)
    {
        return qortest::waitUntil(
            [&docName] {
                const DocContainer *front = MutiDocManager::instance()->currentContainer();
                return front && front->item() && front->item()->docName() == docName;
            },
            20000);
    }
};

} // namespace teacherboardtest
