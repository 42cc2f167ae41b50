#pragma once
// The notice board's editor: a plain-text field that reports its length and lines after every
// change and switches between editing and display.
#include "view/common/widgets/CustomEdit.h"

class NoticeEdit : public CustomEdit
{
    Q_OBJECT
public:
    explicit NoticeEdit(QWidget *parent = nullptr);

    void setEditing(bool on);
    QString trimmedText() const;

signals:
    void inputChanged(int charCount, int lineCount);

protected:
    void textLengthChanged() override;
};
