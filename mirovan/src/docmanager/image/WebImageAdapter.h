#pragma once
// A picture or page on the web shown in a web view. Only http and https addresses load; loading
// errors stay inside the view.
#include "adapter/docadapter/SlideAdapter.h"

#include <memory>

class WebKitView;

class WebImageAdapter : public SlideAdapter
{
public:
    WebImageAdapter(const QString &docId, QWidget *container);
    ~WebImageAdapter() override;

    // False, loading nothing, for an address that is not http(s).
    bool openPresentation(const QString &path) override;
    QWidget *widget() override;
    void refresh() override {}
    void show() override;
    void hide() override;
    int getDocType() const override { return 6; }

    WebKitView *view() const { return view_.get(); }

private:
    std::unique_ptr<WebKitView> view_;
};
