#pragma once
// While the reader holds the chat output away from its end, writing keeps his place: the caret
// moves to the end for the formats, the view does not follow it, and no "to the end" is reported.
#include "duilib/UIRichEdit.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>

namespace tessaly {

class OutputViewHold
{
public:
    OutputViewHold(DuiLib::CRichEditUI &edit, bool held)
        : m_bar(held && edit.editor() ? edit.editor()->verticalScrollBar() : nullptr),
          m_value(m_bar ? m_bar->value() : 0), m_blocker(m_bar)
    {
    }
    ~OutputViewHold()
    {
        if (m_bar)
            m_bar->setValue(m_value);
    }
    OutputViewHold(const OutputViewHold &) = delete;
    OutputViewHold &operator=(const OutputViewHold &) = delete;

private:
    QScrollBar *m_bar;
    int m_value;
    QSignalBlocker m_blocker;
};

} // namespace tessaly
