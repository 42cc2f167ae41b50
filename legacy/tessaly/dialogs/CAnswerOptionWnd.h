#pragma once
// The quiz window: the teacher's set-up page (two to eight letters, the correct ones marked, the
// start), the student's answering page and the verdict pages (right or wrong). One class, the page
// fixed by the mode given at construction.
#include "duilib/WinImplBase.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tessaly {

class CProtocolMgr;

class CAnswerOptionWnd : public DuiLib::WindowImplBase
{
public:
    enum Mode { SetUp = 0, Answering = 1, Right = 2, Wrong = 3 };

    CAnswerOptionWnd(CProtocolMgr *protocol, int mode, const std::uint8_t *record = nullptr);

    void setOptions(const wchar_t *letters, int count);
    void setMarkedOptions(const wchar_t *letters, int count);
    void setChosenOptions(const wchar_t *letters, int count);

    // The number of letters the teacher's next set-up page starts with (2 at the first quiz).
    static int lastOptionCount();
    static void setLastOptionCount(int count);

    // The quiz result file of the room: "<room>_<class id>_答题结果.csv", the room name made one
    // safe file-name component.
    static QString quizFileName(const QString &roomName, std::uint32_t classId);

    int mode() const { return m_mode; }
    const QString &chosenLetters() const { return m_chosen; }
    std::uint16_t chosenMask() const { return m_chosenMask; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__AnswerOptionWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"AnswerOptionsWnd.xml"); }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    DuiLib::CControlUI *pageControl(const wchar_t *page, const wchar_t *name);
    DuiLib::CControlUI *makeOption(int position, QChar letter, int leftPadding);
    void layoutRows(const wchar_t *page, int rows, int height);
    void addLetter();
    void removeLetter();
    void scanSelection();
    void start();
    void submit();
    void closeOpenQuizWindow();
    void enable(const wchar_t *name, bool enabled);

    CProtocolMgr *m_protocol; // not owned
    int m_mode;
    bool m_hasRecord = false;
    std::uint8_t m_record[12] = {};
    QStringList m_optionNames;
    QString m_letters;
    QString m_marked;
    QString m_chosen;
    std::uint16_t m_chosenMask = 0;
};

} // namespace tessaly
