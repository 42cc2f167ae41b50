#pragma once
// Process-wide session of the online documents shared over signalling.
#include <QObject>
#include <QString>

#include <functional>

class DefaultOnlineDocSession : public QObject
{
    Q_OBJECT
public:
    // Creates the session once; it lives until the process ends.
    static void createInstance();
    static DefaultOnlineDocSession *instance();

    // Tells the receiver whether it may draw on the note board of the document's page.
    void syncNoteState(const QString &docId, const QString &actorId, const QString &actorType, int page,
                       int noteState, const QString &receiver);

    // No channel is wired yet: a command that would go out is handed to this observer (tests
    // watch it); an empty observer drops it.
    using SendObserver = std::function<void(const QString &message, const QString &receiver)>;
    void setSendObserver(SendObserver observer) { m_sendObserver = std::move(observer); }

private:
    DefaultOnlineDocSession() = default;

    int m_requestId = 0;
    SendObserver m_sendObserver;
};
