/*
 * Only hands the parent and two fixed flags to the base.
 */
#include "modules/studentgroup/StudentGroupDialog.h"

StudentGroupDialog::StudentGroupDialog(QWidget *parent)
    : CefWebViewFrame(parent, true, false)
{
}
