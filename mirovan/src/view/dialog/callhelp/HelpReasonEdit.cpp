#include "view/dialog/callhelp/HelpReasonEdit.h"

HelpReasonEdit::HelpReasonEdit(QWidget *parent)
    : CustomEdit(parent)
{
    setObjectName(QStringLiteral("help_edit"));
}
