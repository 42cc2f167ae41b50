#pragma once
// One classroom user in a process of its own (the current user is process-wide), driven by
// line commands on standard input and answering on standard output, one line each:
// "ok <result>" or "error <why>". What happens by itself comes as "event <name> <value>".
// Commands are a table, so tools add theirs beside the chat's.
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class ClassWebTools;
class ImFrame;
class MemberListWebView;
class QSocketNotifier;
class QWidget;

class ClassroomPeer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString role = QStringLiteral("student");
        QString userId;
        QString name;
        QString token = QStringLiteral("tok");
        QString category = QStringLiteral("largeClass");
        QString classId = QStringLiteral("c1");
        int institutionId = 7;
        QString imServer;
        QString businessServer;
        QString chatPage;
        QString memberPage;
        QString folder;
        // The classroom signalling server: with it the peer also joins the class over the
        // signalling library, on the media engine, and takes the device commands.
        QString signalling;
    };
    // A command gets the text after its name and answers with ok() or fail().
    using Command = std::function<void(const QString &arguments)>;

    explicit ClassroomPeer(const Options &options);
    ~ClassroomPeer() override;

    // Context, user, class and the chat frame; false with the reason printed.
    bool start();
    void addCommand(const QString &name, Command command);

    void ok(const QString &result = QString());
    void fail(const QString &why);
    void event(const QString &name, const QString &value = QString());

private slots:
    void readCommands();

private:
    void addChatCommands();
    // The device check commands (DeviceCommands.cpp): joins the class's signalling room first.
    bool addDeviceCommands();
    // The web-page tool commands (ToolCommands.cpp), on the class the device commands joined.
    void addToolCommands();
    // The seat commands (SeatCommands.cpp): seats of other members and their bars.
    void addSeatCommands();
    void run(const QString &line);

    Options m_options;
    QHash<QString, Command> m_commands;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_buffer;
    // A command line is being run.
    bool m_running = false;
    ImFrame *m_imFrame = nullptr;
    MemberListWebView *m_memberList = nullptr;
    QWidget *m_board = nullptr;
    ClassWebTools *m_tools = nullptr;
};
