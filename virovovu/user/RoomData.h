#pragma once
// The room's shared state: the local user, role and permission, the current pen and font, the
// drawing and mouse-move switches, the language and the user's cache folders. Its signals tell
// every area's views and pages when one of them changes.
#include "data/DrawTypes.h"
#include "interface/VirovovuRoomInterface.h"

#include <QObject>
#include <QString>

class BoardBackend;

class RoomData : public QObject
{
    Q_OBJECT
public:
    RoomData();

    // The one room state of a library that keeps one per process (the legacy whiteboard
    // library; this library keeps one per room). Made on first use, with no parent; the room
    // deletes it when it is destroyed and a later call makes a new one.
    static RoomData *instance();
    static void destroyInstance();

    // Makes the data, "sub" and user folders and stores the room.
    void initRoom(BoardBackend *room);
    // A teacher's permission is always read and write.
    void setPermi(const Virovovu::Permission &p);
    void setRole(Virovovu::eRole r);
    // Stores the id and makes the user's folders again.
    void setUserId(int id);
    // Views are told unless the pen is "no tool".
    void setPen(const Pen &p);
    // The views are not told (a picture insertion switches the tool behind their back).
    void setPenSilently(const Pen &p) { m_pen = p; }
    void setEraserSize(int n);
    void setFont(const Font &f);
    void setDrawEnabled(bool b);
    void setUserName(const QString &name) { m_userName = name; }
    void setRoomId(const QString &id) { m_roomId = id; }
    void setMouseMoveSync(bool sync) { m_mouseMoveSync = sync; }
    void setLanguage(const QString &language) { m_language = language; }
    void setPageSync(bool sync) { m_pageSync = sync; }
    // The area and page shown last, where one room state serves every area.
    void setCurrentAreaId(const QString &id) { m_currentAreaId = id; }
    void setCurrentPageId(int id) { m_currentPageId = id; }

    BoardBackend *getRoom() const { return m_room; }
    Virovovu::Permission getPermission() const { return m_permission; }
    QString getBaseDir() const { return m_baseDir; }
    QString getUserDir() const { return m_userDir; }
    int getUserId() const { return m_userId; }
    QString getUserName() const { return m_userName; }
    Virovovu::eRole getRole() const { return m_role; }
    QString getRoomId() const { return m_roomId; }
    Pen getPen() const { return m_pen; }
    Font getFont() const { return m_font; }
    bool isDrawEnabled() const { return m_drawEnabled; }
    bool isMouseMoveSync() const { return m_mouseMoveSync; }
    QString getLanguage() const { return m_language; }
    bool isPageSync() const { return m_pageSync; }
    QString getCurrentAreaId() const { return m_currentAreaId; }
    int getCurrentPageId() const { return m_currentPageId; }

signals:
    void changPerimission(Virovovu::Permission per);
    void changRole(Virovovu::eRole role);
    void onPenChanged(const Pen &pen);
    void onFontChanged(const Font &font);
    void changEnable(bool enable);
    void onCmdClicked(Virovovu::eCmdType type);
    void enterTextEdit();
    void paintImageLoaded();
    void sigReconnect();

private:
    BoardBackend *m_room = nullptr;
    Virovovu::Permission m_permission = Virovovu::PermissionRead;
    QString m_baseDir;
    QString m_userDir;
    int m_userId = 0;
    QString m_userName;
    Virovovu::eRole m_role = Virovovu::RoleStudent;
    QString m_roomId;
    Pen m_pen;
    Font m_font{15, QStringLiteral("Microsoft YaHei")};
    // True until the host says otherwise, so a teacher whose host never calls enableDraw draws.
    bool m_drawEnabled = true;
    bool m_mouseMoveSync = true;
    QString m_language = QStringLiteral("ch");
    bool m_pageSync = false;
    QString m_currentAreaId;
    int m_currentPageId = 0;
};

Q_DECLARE_METATYPE(Virovovu::Permission)
Q_DECLARE_METATYPE(Virovovu::eRole)
Q_DECLARE_METATYPE(Virovovu::eCmdType)
