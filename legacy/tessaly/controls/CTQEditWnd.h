#pragma once
// The in-place rename editor of a document tab: a child "Edit" window over the tab's name, at most
// 50 characters; losing the focus ends it ("return" with the new name when it changed).
#include "duilib/WinImplBase.h"

#include <QString>

namespace tessaly {

class CTQDocTabUI;

class CTQEditWnd : public DuiLib::CWindowWnd
{
public:
    static constexpr int kMaxLength = 50;

    // Creates the editor over the tab's name with the tab's text and focuses it; false when it
    // was not made, the object deleted.
    bool Init(CTQDocTabUI *tab);
    RECT CalPos() const;
    // The tab goes first: the editor closes without telling it.
    void tabGone();

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3EditWnd__"; }
    LPCTSTR GetSuperClassName() const override { return L"Edit"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    LRESULT callEdit(UINT uMsg, WPARAM wParam, LPARAM lParam);
    QString text() const;
    // Sends "return" with the new name when it changed, once.
    void endEdit();

    CTQDocTabUI *m_pTab = nullptr;
    QString m_initial;
    bool m_bEnded = false;
    WNDPROC m_editProc = nullptr;
};

} // namespace tessaly
