#pragma once
// Builds a control tree from skin XML: the <Window> element's attributes (size, caption,
// sizebox, mininfo, roundcorner), <Font> and <Default> elements, <Include source="…"/> and the
// controls by tag. The callback is asked first for each tag; the kit's own classes follow; an
// unknown tag is skipped with its children. Malformed XML, attributes or nesting give a logged
// error and no tree (or the part built before the fault), never a crash.
#include "duilib/UIBase.h"

class QXmlStreamReader;

namespace DuiLib {

class CDialogBuilder
{
public:
    // xml: a skin file name (resolved in the resource folder) or the XML text itself.
    CControlUI *Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback *callback = nullptr,
                       CPaintManagerUI *manager = nullptr, CControlUI *parent = nullptr);
    // The kit's control for a tag ("Button", "VerticalLayout"…), null for none.
    static CControlUI *CreateStandardControl(const QString &tag);
    // The text of the last error, empty after a good build.
    QString lastError() const { return m_error; }

private:
    CControlUI *parse(const QByteArray &xml, IDialogBuilderCallback *callback, CPaintManagerUI *manager,
                      CControlUI *parent, int includeDepth);
    CControlUI *parseControls(QXmlStreamReader &reader, IDialogBuilderCallback *callback, CPaintManagerUI *manager,
                              CControlUI *parent, int includeDepth, int depth);

    QString m_error;
    int m_elements = 0;
};

} // namespace DuiLib
