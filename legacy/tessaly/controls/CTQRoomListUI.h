#pragma once
// The member list: one row per member, placed by role (teachers and pinned members on top, then
// assistants, speakers, raised hands, students; administrators hidden), with counts, search, the
// microphone requests and the member menu's commands sent as notifications to its window.
// Scrolling is the container's own: it moves the rows when the bar moved and sends no notification
// (the kit's containers have no horizontal bar).
#include "controls/CTQRoomListElementUI.h"

#include "duilib/UIContainer.h"

#include <QHash>

#include <list>
#include <vector>

namespace tessaly {

class CTQRoomListUI : public DuiLib::CVerticalLayoutUI
{
public:
    LPCTSTR GetClass() const override { return L"TQRoomListUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return 0; }
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;
    bool Remove(DuiLib::CControlUI *control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    bool addUser(const UserInfo &user);
    bool setUsers(const std::vector<UserInfo *> &users);
    bool replaceUsers(std::list<UserInfo> users);
    bool removeUser(const UserInfo &user);
    bool updateUser(const UserInfo &user);
    bool findUser(std::uint32_t userId, UserInfo *out = nullptr) const;
    bool findTeacher(UserInfo &out) const;
    bool findAssistant(UserInfo &out) const;
    bool setUserFlags(std::uint32_t userId, std::uint8_t mask, bool set);
    int speakerCount() const { return m_nSpeakers; }
    int hiddenCount() const { return m_nHidden; }
    void revokeAllSpeakers();
    int collectLinkedUsers(std::list<UserInfo> &out) const;
    bool collectActiveUsers(std::vector<UserInfo> &out) const;
    bool filterUsers(const wchar_t *text, std::vector<UserInfo *> &out) const;
    bool selectItem(int index, bool takeFocus = false);
    // No row selected.
    void clearSelection();
    int GetCurSel() const { return m_iCurSel; }
    // The nearest visible, enabled row from index on (forward), or back to 0 and failing that the
    // first one from the top; -1 when none.
    int findSelectable(int index, bool forward) const;
    // The row that has the floor: the first of roles 2, 131 to 133 above the first plain student.
    int speakerIndex() const;
    void requestMicChange(int index, bool grant);
    CTQRoomListElementUI *rowAt(int index) const;

    DWORD itemTextColor() const { return m_dwItemTextColor; }
    DWORD itemBkColor() const { return m_dwItemBkColor; }
    bool itemAltBk() const { return m_bItemAltBk; }
    DWORD selectedTextColor() const { return m_dwSelectedTextColor; }
    DWORD selectedBkColor() const { return m_dwSelectedBkColor; }
    DWORD hotTextColor() const { return m_dwHotTextColor; }
    DWORD hotBkColor() const { return m_dwHotBkColor; }
    DWORD disabledTextColor() const { return m_dwDisabledTextColor; }
    DWORD disabledBkColor() const { return m_dwDisabledBkColor; }
    DWORD lineColor() const { return m_dwLineColor; }
    int itemFont() const { return m_iItemFont; }

private:
    void removeAllRows();
    void countIn(CTQRoomListElementUI *row);
    void countOut(CTQRoomListElementUI *row);
    void renumberFrom(int index);
    void sendCounts(bool withSpeakers);

    int m_iCurSel = -1;
    int m_iItemFont = 7;
    DWORD m_dwItemTextColor = 0xFF555555;
    DWORD m_dwItemBkColor = 0xFFF7F9FA;
    bool m_bItemAltBk = false;
    DWORD m_dwSelectedTextColor = 0xFFFFFFFF;
    DWORD m_dwSelectedBkColor = 0xFF555555;
    DWORD m_dwHotTextColor = 0xFF555555;
    DWORD m_dwHotBkColor = 0xFFEBEFF2;
    DWORD m_dwDisabledTextColor = 0xFFCCCCCC;
    DWORD m_dwDisabledBkColor = 0xFFFFFFFF;
    DWORD m_dwLineColor = 0;
    int m_nSpeakers = 0;
    int m_nHidden = 0;
    // Rows per user id, so that adding to a long list does not walk it for the duplicate check.
    QHash<std::uint32_t, int> m_idRows;
};

// Role groups of the member list.
bool isPlainStudentRole(int role); // 1, 129, 250
bool isPinnedRole(int role);       // 4, 128, 129
bool isLinkedRole(int role);       // 2, 132, 133
bool isSpeakingRole(int role);     // 2, 130 to 133

} // namespace tessaly
