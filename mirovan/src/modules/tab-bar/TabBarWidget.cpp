/*
 * Runs a narrow vertical strip of tabs inside a scroll area whose scroll bars are never shown. The
 * tab list, currentId_ and currentIndex_ are the shared state: adding, removing and clearing
 * change the list and then call updateHeight, which fits the container to the tab count and sets
 * the scroll buttons and the shadow. Selection goes through setCurrentTab, which restyles the
 * tabs, scrolls to the chosen one and refreshes the add button. A tab click is announced before
 * the selection moves, a close after the tab has left the list.
 */
#include "modules/tab-bar/TabBarWidget.h"

#include "modules/tab-bar/TabBarShadow.h"
#include "modules/tab-bar/TabContainerWidget.h"
#include "modules/tab-bar/TabItemWidget.h"
#include "utils/uisettings/UISettings.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const char kAddStyle[] =
    "QPushButton{border-image: url(':/icon/images/tab_bar_add_button.png');}QPushButton:hover{border-image: "
    "url(':/icon/images/tab_bar_add_button_hover.png');}QPushButton:pressed{border-image: "
    "url(':/icon/images/tab_bar_add_button_press.png');}QPushButton:disabled{border-image: "
    "url(':/icon/images/tab_bar_add_button_disable.png');}QPushButton{background-color:transparent;}QToolTip{"
    "background-color:white;color:black;}";

QString scrollButtonStyle(const QString &name)
{
    return QStringLiteral("QPushButton{border-image: url(':/icon/images/%1.png');}QPushButton{background-color:rgba(69, "
                          "73, 97, 1);}QPushButton:hover{border-image: "
                          "url(':/icon/images/%1_hover.png');}QPushButton:disabled{border-image: "
                          "url(':/icon/images/%1_disable.png');}QToolTip{background-color:white;color:black;}")
        .arg(name);
}

QPushButton *makeScrollButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(26, 25);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFlat(true);
    button->setStyleSheet(scrollButtonStyle(name));
    return button;
}

} // namespace

TabBarWidget::TabBarWidget(QWidget *parent)
    : QWidget(parent)
{
    setup();
}

// Deletes the tabs while their container still exists. A deleted child leaves its parent's child
// list, so QWidget's destructor does not delete it a second time.
TabBarWidget::~TabBarWidget()
{
    clear();
}

void TabBarWidget::setup()
{
    setFixedWidth(26);
    setObjectName(QStringLiteral("tab_bar_widget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->setAlignment(Qt::AlignCenter);

    addButton_ = new QPushButton(this);
    addButton_->setObjectName(QStringLiteral("tab_bar_add_button"));
    addButton_->setFixedSize(24, 24);
    addButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addButton_->setFlat(true);
    addButton_->setToolTip(UISettings::instance()->getString(QStringLiteral("newWhiteboard")));
    addButton_->setStyleSheet(QString::fromLatin1(kAddStyle));
    auto *addLayout = new QVBoxLayout();
    addLayout->setContentsMargins(1, 1, 1, 1);
    addLayout->setSpacing(0);
    addLayout->setAlignment(Qt::AlignCenter);
    addLayout->addWidget(addButton_);

    // The container's setup() creates the layout that addTab appends to, so it has to run before
    // the first tab. setWidget() then makes the scroll area its owner.
    container_ = new TabContainerWidget();
    container_->setup();
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("tab_bar_scroll_area"));
    scrollArea_->setFixedWidth(26);
    scrollArea_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    scrollArea_->setStyleSheet(QStringLiteral("QScrollArea{background-color:transparent;}"));
    // A scroll bar that is not shown still keeps a range and a value; the two buttons and
    // ensureCurrentVisible work through the vertical one.
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setWidget(container_);

    prevButton_ = makeScrollButton(this, QStringLiteral("tab_bar_prev_button"));
    nextButton_ = makeScrollButton(this, QStringLiteral("tab_bar_next_button"));

    auto *separator = new QPushButton(this);
    separator->setFixedSize(26, 1);
    // A drawn line, not a control: keyboard focus never stops on it.
    separator->setFocusPolicy(Qt::NoFocus);
    separator->setStyleSheet(QStringLiteral("QPushButton{background-color:rgba(255, 255, 255, 0.15);}"));

    main->addSpacing(1);
    main->addLayout(addLayout);
    main->addSpacing(2);
    main->addWidget(scrollArea_);
    main->addWidget(separator);
    main->addWidget(prevButton_);
    main->addWidget(nextButton_);

    // Created last so that it is stacked above its siblings. It is outside the layout, so
    // resizeEvent has to give it its size.
    shadow_ = new TabBarShadow(this);
    shadow_->move(0, 0);

    connect(addButton_, &QPushButton::clicked, this, &TabBarWidget::addButtonClicked);
    connect(prevButton_, &QPushButton::clicked, this, &TabBarWidget::prevButtonClicked);
    connect(nextButton_, &QPushButton::clicked, this, &TabBarWidget::nextButtonClicked);
    connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TabBarWidget::scrollValueChanged);
}

bool TabBarWidget::contains(const QString &id) const
{
    return std::any_of(tabs_.cbegin(), tabs_.cend(), [&id](const auto &tab) { return tab->id() == id; });
}

TabItemWidget *TabBarWidget::tabAt(int index) const
{
    return index >= 0 && index < count() ? tabs_[size_t(index)].get() : nullptr;
}

bool TabBarWidget::addTab(const QString &id, const QString &title, bool setCurrent)
{
    if (contains(id))
        return false;
    auto tab = std::make_unique<TabItemWidget>(container_);
    tab->setup();
    tab->setId(id);
    tab->setTitle(title);
    tab->setToolTip(title);
    tab->setVisible(true);
    // The first tab can never be closed from the bar.
    if (tabs_.empty())
        tab->setShowCloseButton(false);
    container_->layout()->addWidget(tab.get());
    connect(tab.get(), &QPushButton::clicked, this, &TabBarWidget::itemClicked);
    connect(tab.get(), &TabItemWidget::signal_tabClose, this, &TabBarWidget::slot_tabClose);
    tabs_.push_back(std::move(tab));
    // The container has to grow before the selection scrolls, or the scroll range would still end
    // at the old last tab.
    updateHeight();
    if (setCurrent)
        setCurrentTab(id);
    return true;
}

// Emits no signal_currentChanged; only itemClicked does. A style sheet is set only where the
// selected state differs, so an unchanged tab is not restyled.
bool TabBarWidget::setCurrentTab(const QString &id)
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        TabItemWidget *tab = tabs_[i].get();
        if (tab->id() == id) {
            if (!tab->getStyleMode())
                tab->setStyleMode(true);
            currentId_ = id;
            currentIndex_ = unsigned(i);
        } else if (tab->getStyleMode()) {
            tab->setStyleMode(false);
        }
    }
    ensureCurrentVisible();
    container_->update();
    // removeTab gets here through updateCurrentTab, so going from 50 tabs to 49 enables the button
    // again.
    addButton_->setEnabled(count() < kMaxTabs);
    return true;
}

void TabBarWidget::ensureCurrentVisible()
{
    // Tab 7 begins at 7 * 158 = 1106. With the view at 0 and 500 px high, 1106 > 500, so 1106 is
    // requested and the scroll bar cuts it to its maximum.
    const int top = int(currentIndex_) * kTabHeight;
    const int position = scrollPosition();
    if (top < position || top > position + scrollArea_->height())
        setScrollPosition(top);
}

bool TabBarWidget::removeTab(const QString &id)
{
    const auto found = std::find_if(tabs_.begin(), tabs_.end(), [&id](const auto &tab) { return tab->id() == id; });
    if (found != tabs_.end()) {
        // Removing index 0 while 2 is selected makes the selected index 1, still the same
        // document. Removing the selected tab leaves the index alone, so it now names the tab that
        // followed.
        const unsigned position = unsigned(found - tabs_.begin());
        if (position < currentIndex_)
            --currentIndex_;
        // The tab may be the sender of this very removal (its close button): it leaves the
        // list and the layout now and is deleted once its signal has returned.
        TabItemWidget *tab = found->release();
        tabs_.erase(found);
        container_->layout()->removeWidget(tab);
        tab->hide();
        tab->deleteLater();
    }
    updateHeight();
    updateCurrentTab();
    return true;
}

// Brings the index back into range after a removal: with the last of three tabs selected and
// removed, 2 >= 2 gives index 1.
void TabBarWidget::updateCurrentTab()
{
    if (currentIndex_ >= tabs_.size()) {
        if (tabs_.empty()) {
            currentIndex_ = 0;
            currentId_.clear();
            return;
        }
        currentIndex_ = unsigned(tabs_.size() - 1);
    }
    setCurrentTab(tabs_[currentIndex_]->id());
}

// Deletes the tabs at once, unlike removeTab, so it must not be called while one of them is
// emitting a signal. currentId_ and currentIndex_ keep their values.
void TabBarWidget::clear()
{
    tabs_.clear();
    updateHeight();
}

int TabBarWidget::scrollPosition() const
{
    return scrollArea_->verticalScrollBar()->value();
}

void TabBarWidget::setScrollPosition(int position)
{
    scrollArea_->verticalScrollBar()->setValue(position);
}

void TabBarWidget::updateHeight()
{
    if (!scrollArea_ || !container_ || !shadow_)
        return;
    // Four tabs need 632 px and fit an area of 700, so the buttons hide; five need 790 and bring
    // them up.
    const int height = count() * kTabHeight;
    container_->setFixedHeight(height);
    if (height < scrollArea_->height()) {
        prevButton_->hide();
        nextButton_->hide();
        shadow_->setShowBottomShadow(false);
    } else {
        prevButton_->show();
        nextButton_->show();
        shadow_->setShowBottomShadow(true);
        prevButton_->setEnabled(scrollPosition() > 0);
        nextButton_->setEnabled(height > scrollPosition() + scrollArea_->height());
    }
    if (count() >= 2 && tabs_.front()->isHidden())
        tabs_.front()->show();
}

void TabBarWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (shadow_)
        shadow_->resize(size());
    updateHeight();
}

void TabBarWidget::scrollValueChanged(int)
{
    updateHeight();
}

// The scroll bar clamps the value, so a step past either end stops at that end.
void TabBarWidget::prevButtonClicked()
{
    setScrollPosition(scrollPosition() - 200);
}

void TabBarWidget::nextButtonClicked()
{
    setScrollPosition(scrollPosition() + 200);
}

void TabBarWidget::addButtonClicked()
{
    // Checked here as well because the button's enabled state is refreshed only in setCurrentTab.
    if (count() < kMaxTabs)
        emit signal_newWhiteBoard();
}

void TabBarWidget::itemClicked()
{
    auto *tab = qobject_cast<TabItemWidget *>(sender());
    if (!tab)
        return;
    // Copied first, because a handler of the signal may remove the tab. Clicking the selected tab
    // emits the signal too.
    const QString id = tab->id();
    emit signal_currentChanged(id);
    setCurrentTab(id);
}

void TabBarWidget::slot_tabClose(QString id)
{
    removeTab(id);
    emit signal_tabClose(id);
}
