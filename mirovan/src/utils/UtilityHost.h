#pragma once
// What the utilities ask of the client built on them: service addresses, a few facts of the
// signed-in user and the current class, reports, and the hub's notices. The utilities stand
// below every other layer and know none of them; the client implements this interface and hands
// it down once, as its library loads (ClientContextHosts.cpp), since logging and the other
// utilities run before any client object exists. The base answers as if there were no client:
// no addresses, no user, no class, and reports and notices go nowhere.
#include <QString>

class OpenFileDialogHookManager;
class QWidget;

class UtilityHost
{
public:
    // The signed-in user and the current class, as the log upload names them.
    struct SessionFacts
    {
        bool hasUser = false;
        QString userId;
        QString userMobile;
        bool hasRunTimeState = false;
        QString enteredClassIds;  // the run-time state's text of the classes entered
        QString classId;          // empty without a current class
    };

    virtual ~UtilityHost() = default;

    // The service address table: the base address currently selected for the key (empty when
    // there is none), the key's other line, and a switch to that other line.
    virtual QString serviceUrl(const QString &key) const;
    virtual QString alternateServiceUrl(const QString &key) const;
    virtual void changeServiceLine(const QString &key);
    virtual SessionFacts sessionFacts() const;
    virtual bool currentClassIsExperienceLesson() const;

    // A key tip ("error") and an upload tip ("info"); callable from any thread.
    virtual void reportKeyTip(const QString &module, const QString &code, const QString &message,
                              const QString &sdkType);
    virtual void reportUploadTip(const QString &message);

    // Announced on the log writer's thread; receivers get it queued.
    virtual void announceAbnormalLog(const QString &word);
    // A pop-up window about to be shown (true) or closed (false).
    virtual void announcePopWindow(QWidget *window, bool shown);
    // Connects the web pages' upload notices to the file dialog hook's slots.
    virtual void connectUploadNotices(OpenFileDialogHookManager *manager);
};

// The client's host once handed down, else the base.
UtilityHost &utilityHost();
void setUtilityHost(UtilityHost *host);
