#pragma once
// The small class's student group window: the group web page in a frameless window beside the
// dock bar. So far only the window; the page's own bridge comes with the group plug-in.
#include "view/common/CefWebViewFrame.h"

class StudentGroupDialog : public CefWebViewFrame
{
    Q_OBJECT
public:
    explicit StudentGroupDialog(QWidget *parent);
};
