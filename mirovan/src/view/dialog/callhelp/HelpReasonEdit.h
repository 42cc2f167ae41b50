#pragma once
// The detail field of the call-for-help dialog.
#include "view/common/widgets/CustomEdit.h"

class HelpReasonEdit : public CustomEdit
{
    Q_OBJECT
public:
    explicit HelpReasonEdit(QWidget *parent = nullptr);
};
