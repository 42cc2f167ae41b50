/*
 * Opens a real window on a skin given as text, so that a test can drive one control with window
 * messages. open() prepares the runtime folder, creates the window and lays it out. While the
 * window is being created, the kit asks GetSkinFile for the skin and CreateControl for the tags it
 * has no control for. CreateControl tries the known tags first and passes an unknown one to
 * extraFactory, so that hook has to be set before open(), and find() has nothing to look up until
 * open() has run.
 */
#pragma once
// A kit window over a skin given as text, creating the client's custom controls by tag as the
// windows' factories do (tags compared without letter case).
#include "controls/CActProgressUI.h"
#include "controls/CActSliderUI.h"
#include "controls/CImagePaintControlUI.h"
#include "controls/CMouseMoveCtrlUI.h"
#include "controls/CPaintControlUI.h"
#include "controls/CTQBkColorBtnUI.h"
#include "controls/CTQDocTabUI.h"
#include "controls/CTQCheckBoxUI.h"
#include "controls/CTQColumnChartUI.h"
#include "controls/CTQHintOptionUI.h"
#include "controls/CTQLabelComboBoxUI.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTQTipOptionUI.h"
#include "controls/CTQTipShapeComboUI.h"
#include "controls/CWinContainerUI.h"

#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QString>

#include <functional>

class SkinWindow : public DuiLib::WindowImplBase
{
public:
    explicit SkinWindow(QString xml) : m_xml(std::move(xml)) {}
    // Receives the tag already in lower case and after the known tags, so it can add a tag but
    // cannot replace one from the list.
    std::function<DuiLib::CControlUI *(const QString &)> extraFactory;

    // The cast is unchecked: T must be the class that the tag created. A name the skin does not
    // hold gives null.
    template <class T> T *find(const char *name)
    {
        return static_cast<T *>(m_PaintManager.FindControl(QString::fromLatin1(name).toStdWString().c_str()));
    }
    HWND open()
    {
        // Comes before Create, which already parses the skin.
        win32test::useTestRuntimeDir();
        const HWND h = Create(0, L"Skin", DuiLib::UI_WNDSTYLE_FRAME, 0);
        duitest::layout(*this);
        return h;
    }

protected:
    // Pictures come from the client's skin folder, as in its windows.
    void InitWindow() override { m_PaintManager.SetSkinFolder(QStringLiteral("Skin\\")); }
    // Returns the markup itself where a file name is usual; the builder takes a string that starts
    // with '<' as the skin.
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(m_xml.toStdWString().c_str()); }
    LPCTSTR GetWindowClassName() const override { return L"__qorControlsTest__"; }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override
    {
        // Lowered once here, so the names compared below must be written in lower case:
        // "TQCheckBox" in a skin becomes "tqcheckbox".
        const QString tag = QString::fromWCharArray(pstrClass).toLower();
        using namespace tessaly;
        if (tag == "tqbkcolorbtn")
            return new CTQBkColorBtnUI;
        if (tag == "tqcheckbox")
            return new CTQCheckBoxUI;
        if (tag == "tqtipoption")
            return new CTQTipOptionUI;
        if (tag == "tqhintoption")
            return new CTQHintOptionUI;
        if (tag == "tqmousemovectrl")
            return new CMouseMoveCtrlUI;
        if (tag == "actprogress")
            return new CActProgressUI;
        if (tag == "actslider")
            return new CActSliderUI;
        if (tag == "tqcolumnchart")
            return new CTQColumnChartUI;
        if (tag == "imagepaintcontrol")
            return new CImagePaintControlUI;
        if (tag == "paintcontrol")
            return new CPaintControlUI;
        if (tag == "tqmenucombo")
            return new CTQMenuComboUI;
        if (tag == "tqtextmenuelement")
            return new CTQTextMenuElementUI;
        if (tag == "tqtipshapecombo")
            return new CTQTipShapeComboUI;
        if (tag == "tqshapeelement")
            return new CTQShapeElementUI;
        if (tag == "tqlabelcombobox")
            return new CTQLabelComboBoxUI;
        if (tag == "tqdoctab")
            return new CTQDocTabUI;
        if (tag == "tqdoctabhorlayout")
            return new CTQDocTabHorLayoutUI;
        if (tag == "tqtabopitem")
            return new CTQTabOpItemUI;
        if (tag == "tqroomlist")
            return new CTQRoomListUI;
        if (tag == "tqroomlistelement")
            return new CTQRoomListElementUI;
        if (tag == "wincontainer")
            return new CWinContainerUI;
        // Without a hook an unknown tag gives null, so no control is made for it.
        return extraFactory ? extraFactory(tag) : nullptr;
    }

private:
    QString m_xml;
};

// Mouse messages at a client point.
inline void mouse(HWND hwnd, UINT message, int x, int y, WPARAM keys = 0)
{
    ::SendMessageW(hwnd, message, keys, MAKELPARAM(x, y));
}
