#pragma once
// The statistics of a quiz. The teacher's copy counts the elapsed time, takes every student's
// answer (message 2107), updates the column chart, the counts and the accuracy, writes each answer
// to the quiz result file and ends the quiz; a student's copy shows the chart of all answers, the
// correct letters, the class accuracy and whether the own answer was right.
#include "duilib/WinImplBase.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

namespace tessaly {

class CProtocolMgr;
class CTQColumnChartUI;

// What the main window hands over with 2107 (wParam) beside the student's 12-byte quiz record
// (lParam, a PollRecord); both belong to the window from the moment the message is posted.
struct QuizAnswerRecord
{
    std::uint32_t userId = 0;
    std::uint8_t optionCount = 0; // filled in by the window
    wchar_t letters[9] = {};      // the chosen letters, filled in by the window
    QString userName;
    QString screenName;
};

class CAnswerResultWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kAnswerMessage = 2107;
    static constexpr UINT kClockTimer = 4116;

    // mode: 0 teacher, 1 student whose answer was right, 2 wrong or missing.
    CAnswerResultWnd(CProtocolMgr *protocol, int mode, const std::uint8_t record[12], std::uint16_t accuracy);

    void setOptions(const wchar_t *letters, int count);
    void setMarkedOptions(const wchar_t *letters, int count);
    void setTotal(int total) { m_total = total; }
    void setResults(const std::vector<std::uint16_t> &counts);
    // The members who did not answer, once per quiz (while "EndAnswerBtn" is enabled).
    void writeUnanswered();

    int total() const { return m_total; }
    int answeredCount() const { return m_answered; }
    int rightCount() const { return m_right; }
    // (int)(right / answered * 100 + 0.5); 0 while nobody has answered.
    int accuracyPercent() const;

protected:
    LPCTSTR GetWindowClassName() const override { return L"__AnswerResultWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"AnswerResultWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void onAnswer(QuizAnswerRecord *answer, const std::uint8_t record[12]);
    void updateStatistics();
    void endQuiz();
    CTQColumnChartUI *chart();
    DuiLib::CControlUI *findIn(const wchar_t *parent, const wchar_t *name);

    CProtocolMgr *m_protocol; // not owned
    int m_mode;
    std::uint8_t m_record[12] = {};
    std::uint16_t m_accuracy;
    QString m_options;
    QString m_correct;
    int m_total = 0;
    int m_answered = 0;
    // Users whose answer this window has counted.
    std::set<std::uint32_t> m_counted;
    int m_right = 0;
    int m_seconds = 0;
    std::vector<std::uint16_t> m_results;
};

} // namespace tessaly
