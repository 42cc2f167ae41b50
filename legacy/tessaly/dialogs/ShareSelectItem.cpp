/*
 * Builds one picker entry from its skin and fills it from a capture source. createView has to
 * succeed before setSource, setSelected or ownsOption can reach a control, since they all go
 * through child, which finds controls by their position in the skin and gives null without a root.
 */
#include "dialogs/ShareSelectItem.h"

#include "dialogs/CImageCanvas.h"

#include "duilib/UIContainer.h"
#include "duilib/UIDlgBuilder.h"
#include "duilib/UIManager.h"

namespace tessaly {

using namespace DuiLib;

CControlUI *ShareSelectItem::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"ImageCanvas") == 0)
        return new CImageCanvas;
    return nullptr;
}

bool ShareSelectItem::createView(CPaintManagerUI &manager)
{
    CDialogBuilder builder;
    // Passing this as the callback is what lets the builder make the skin's ImageCanvas through
    // CreateControl.
    m_root = builder.Create(L"Skin\\ShareSelectItem.xml", nullptr, this, &manager);
    return m_root != nullptr;
}

CControlUI *ShareSelectItem::child(int index) const
{
    auto *root = m_root ? static_cast<CContainerUI *>(m_root->GetInterface(L"Container")) : nullptr;
    return root ? root->GetItemAt(index) : nullptr;
}

void ShareSelectItem::setSource(const TRTCScreenCaptureSourceEntry &entry)
{
    m_source = entry.info;
    const QString name = QString::fromUtf8(entry.info.sourceName ? entry.info.sourceName : "");
    m_shownName = name;
    // Only exact names change: "Screen2" shows as "显示器-2", while "Screen6" stays as it is.
    for (int i = 1; i <= 5; ++i) {
        if (name == QStringLiteral("Screen%1").arg(i))
            m_shownName = QStringLiteral("显示器-%1").arg(i);
    }
    auto *nameBox = static_cast<CContainerUI *>(child(1) ? child(1)->GetInterface(L"Container") : nullptr);
    if (CControlUI *label = nameBox ? nameBox->GetItemAt(1) : nullptr)
        label->SetText(m_shownName.toStdWString().c_str());
    // The list is released after the entries are built, so the record must point into m_name.
    // Copies of source() share that pointer and need this item alive.
    m_name = name.toUtf8();
    m_source.sourceName = m_name.constData();
    auto *frame = static_cast<CContainerUI *>(child(0) ? child(0)->GetInterface(L"Container") : nullptr);
    CControlUI *canvasControl = frame ? frame->GetItemAt(0) : nullptr;
    CControlUI *placeholder = frame ? frame->GetItemAt(1) : nullptr;
    auto *canvas = canvasControl ? static_cast<CImageCanvas *>(canvasControl->GetInterface(L"ImageCanvas")) : nullptr;
    if (canvas && placeholder) {
        canvas->setImage(entry.thumbBGRA.width, entry.thumbBGRA.height, entry.thumbBGRA.buffer, entry.thumbBGRA.length);
        canvas->SetVisible(true);
        placeholder->SetVisible(false);
    }
    // The SDK's pictures go with its list.
    m_source.reserved[0] = m_source.reserved[1] = m_source.reserved[2] = m_source.reserved[3] = 0;
}

void ShareSelectItem::setSelected(bool selected)
{
    if (CControlUI *frame = child(0))
        frame->SetBorderColor(selected ? 0xFF00A4FF : 0xFF626567);
}

bool ShareSelectItem::ownsOption(CControlUI *control) const
{
    // The null test matters: without it, a null sender would match a missing option.
    return control && child(2) == control;
}

} // namespace tessaly
