#pragma once
// The navigation list the document manager makes: rows from top to bottom, its own style sheet,
// scroll buttons only when the rows do not fit.
#include "docmanager/POpDocNavList.h"

class VerticalDocNavListFrame : public POpDocNavList
{
    Q_OBJECT
public:
    explicit VerticalDocNavListFrame(QWidget *parent = nullptr);

    void initUI() override;
    // Hides a shown list and says so with signal_didHide; a hidden list stays silent.
    void hide() override;
    void applyStyle() override;

public slots:
    void sl_showORHidden() override;

protected:
    void resizeEvent(QResizeEvent *) override {}
};
