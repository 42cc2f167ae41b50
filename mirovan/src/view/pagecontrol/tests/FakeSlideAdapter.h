/*
 * Answers the bars from plain public fields and logs their requests without acting on them. After
 * toPage or scrollTo, page and offset are unchanged and no signal is sent. A test that wants the
 * document to react sets the fields and emits the adapter's signals itself, which keeps request
 * and report apart.
 */
#pragma once
// A document whose pages, offsets and heights the test sets, recording what the bars ask of it.
#include "adapter/docadapter/SlideAdapter.h"

#include <QList>
#include <QPair>
#include <QStringList>

class FakeSlideAdapter : public SlideAdapter
{
    Q_OBJECT
public:
    int pages = 0;
    int page = 1;
    int step = 0;
    int offset = 0;
    int height = 0;
    // Not one of 2, 12 and 14, so adjustSingleStepLen hides the frame of an attached bar with
    // content unless a test picks another value.
    int subType = 5;
    QStringList calls;
    QList<QPair<int, int>> pageRequests;
    QList<int> scrollRequests;
    int refreshes = 0;

    bool toFirstPage() override { calls << "first"; return true; }
    bool toPreviousPage() override { calls << "previous"; return true; }
    bool toNextPage() override { calls << "next"; return true; }
    bool toLastPage() override { calls << "last"; return true; }
    bool toPage(int pageIndex, int stepIndex) override
    {
        pageRequests.append({pageIndex, stepIndex});
        return true;
    }
    int getPageCount() override { return pages; }
    int currentPageIndex() override { return page; }
    int currentStepIndex() override { return step; }
    bool openPresentation(const QString &) override { return true; }
    void refresh() override { ++refreshes; }
    bool scrollTo(int to) override
    {
        scrollRequests << to;
        return true;
    }
    int scrollOffset() override { return offset; }
    int contentHeight() override { return height; }
    int subDocType() override { return subType; }
};
