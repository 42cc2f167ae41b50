#pragma once
// What the quiz and sign-in windows share: the result-file text (comma-separated rows ended by
// CR LF, fields that a spreadsheet reads as text only), one safe file-name component from room
// texts, the quiz and sign-in record layouts, the caption double-click filter and the popups'
// layering, scroll bar, clock text and debugger traces.
#include "duilib/UIBase.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace DuiLib {
class CContainerUI;
}

namespace tessaly {

// A field quoted when it holds a comma, a quote or a line break; a leading "=", "+", "-" or "@"
// gets a "'" so that a spreadsheet does not run a member's name as a formula.
QString csvField(const QString &field);
// The fields as one row, ended by CR LF.
std::wstring csvRow(const QStringList &fields);

// One file-name component: separators, control characters and characters Windows refuses become
// "_", and a name of only dots ("." or "..") becomes "_". Empty stays empty.
QString safeFileComponent(const QString &text);

// The file a downloaded picture's URL is saved under: its last path segment without the query, as
// the downloader names it, made safe.
QString pictureFileName(const QString &url);

// The 12-byte quiz record: room id, quiz id, multiple flag, option count, letter mask (LE).
struct QuizRecord
{
    std::uint32_t roomId = 0;
    std::uint32_t quizId = 0;
    std::uint8_t multiple = 0;
    std::uint8_t optionCount = 0;
    std::uint16_t mask = 0;

    static QuizRecord fromBytes(const std::uint8_t bytes[12]);
    void toBytes(std::uint8_t bytes[12]) const;
};

// The 9-byte sign-in record: room id, sign-in id, kind (1 teacher, 2 reply).
struct SigninIdRecord
{
    std::uint32_t roomId = 0;
    std::uint32_t signinId = 0;
    std::uint8_t kind = 0;

    static SigninIdRecord fromBytes(const std::uint8_t bytes[9]);
    void toBytes(std::uint8_t bytes[9]) const;
};

// The letters whose bits are set in mask, among the first count of "ABCDEFGH".
QString lettersOfMask(std::uint16_t mask, int count);

// The quiz and sign-in windows swallow a double click on the caption (no maximising); true when
// the message was that click.
bool swallowCaptionDoubleClick(UINT message, bool &handled);

// Makes a popup layered: black (or colourKey) transparent, the rest at `alpha` (or opaque with colourKeyOnly).
// SetLayeredWindowAttributes is looked up in "User32.dll" at run time; without it the window
// stays opaque (false).
bool makeLayered(HWND window, BYTE alpha, bool colourKeyOnly = false, COLORREF colourKey = 0);

// The popups' thin vertical scroll bar on a list: 10 wide, no arrow buttons, thumb and track
// pictures from "Icons_new.png".
void giveThinScrollBar(DuiLib::CContainerUI &list);

// True when the printf format reads exactly the arguments `conversions` names, in order ("d" an
// integer, "s" a text; "dd", "s"). Formats come from the outside language file: a text that reads
// another kind or number of arguments would read what was never passed.
bool formatTakes(const QString &format, const char *conversions);

// " %02d:%02d:%02d" of a number of seconds, as the count-downs and elapsed times show them.
QString clockText(int seconds);

// A trace for the debugger output, where the popups' traces go rather than to the log.
void debugTrace(const QString &text);

} // namespace tessaly
