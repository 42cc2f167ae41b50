#include "dialogs/UiShareSelect.h"

#include "dialogs/ShareSelectItem.h"

#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"

namespace tessaly {

using namespace DuiLib;

namespace {
// One selected index per process, as every picker shares it.
int s_selectedIndex = 0;
} // namespace

UiShareSelect::UiShareSelect(bool screensOnly, SourceListProvider sources)
    : m_screensOnly(screensOnly)
    // The core's name for the cloud's getScreenCaptureSources (thumbnails 120 x 70, icons 20 x 20).
    , m_sources(sources ? std::move(sources) : SourceListProvider([] { return TRTCCloudCore::instance()->screenCaptureSources(); }))
{
}

UiShareSelect::~UiShareSelect() = default;

int UiShareSelect::selectedIndex()
{
    return s_selectedIndex;
}

void UiShareSelect::clearItems()
{
    m_items.clear();
}

void UiShareSelect::InitWindow()
{
    CControlUI *found = m_PaintManager.FindControl(L"layoutBody");
    auto *body = found ? static_cast<CContainerUI *>(found->GetInterface(L"Container")) : nullptr;
    s_selectedIndex = 0;
    if (!body)
        return;
    body->RemoveAll();
    clearItems();
    trtc::ITRTCScreenCaptureSourceList *list = m_sources ? m_sources() : nullptr;
    if (!list)
        return;
    const int count = int(list->getCount());
    if (count <= s_selectedIndex)
        s_selectedIndex = count - 1;
    for (int i = 0; i < count; ++i) {
        const TRTCScreenCaptureSourceEntry entry = list->getSourceInfo(std::uint32_t(i));
        const QString name = QString::fromUtf8(entry.info.sourceName ? entry.info.sourceName : "");
        if (m_screensOnly && !name.contains(QLatin1String("Screen")))
            continue;
        auto item = std::make_unique<ShareSelectItem>();
        if (!item->createView(m_PaintManager))
            break;
        item->setSource(entry);
        body->Add(item->root());
        // Only the chosen entry is marked; the others keep the frame colour of their skin. The index
        // is an entry's place, as a choice and the hand-back read it: a screens-only list skips sources.
        if (int(m_items.size()) == s_selectedIndex)
            item->setSelected(true);
        m_items.push_back(std::move(item));
    }
    list->release();
}

void UiShareSelect::selectedSource(TRTCScreenCaptureSourceInfo &out) const
{
    if (s_selectedIndex >= 0 && s_selectedIndex < int(m_items.size())) {
        out = m_items[size_t(s_selectedIndex)]->source();
        return;
    }
    out = TRTCScreenCaptureSourceInfo{-1, 0, nullptr, {}};
}

void UiShareSelect::onClose()
{
    Close(2);
}

void UiShareSelect::onConfirm()
{
    Close(1);
}

void UiShareSelect::onSelectChanged(TNotifyUI &msg)
{
    if (msg.pSender && msg.pSender->GetName() == L"AllowSystemVoice") {
        auto *option = static_cast<COptionUI *>(msg.pSender->GetInterface(L"Option"));
        m_systemAudio = option && option->IsSelected();
        return;
    }
    // A sender that is no entry's option leaves every frame unmarked and the index as it was.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool chosen = m_items[i]->ownsOption(msg.pSender);
        if (chosen)
            s_selectedIndex = int(i);
        m_items[i]->setSelected(chosen);
    }
}

void UiShareSelect::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender) {
        if (msg.pSender->GetName() == L"closebtn") {
            onClose();
            return;
        }
        if (msg.pSender->GetName() == L"btnConfirm") {
            onConfirm();
            return;
        }
    }
    if (msg.sType == L"selectchanged") {
        onSelectChanged(msg);
        return;
    }
    WindowImplBase::Notify(msg);
}

} // namespace tessaly
