#pragma once
// The teacher's narrow vertical strip of document tabs: a click switches documents, a tab's
// close button closes one, the add button asks for a new whiteboard (while fewer than 50 tabs
// are open) and two buttons at the bottom scroll a list longer than the strip. A tab is a pair
// (document id, title); the bar knows nothing else about documents.
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QPushButton;
class QScrollArea;
class TabBarShadow;
class TabContainerWidget;
class TabItemWidget;

class TabBarWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxTabs = 50;
    static constexpr int kTabHeight = 158;

    explicit TabBarWidget(QWidget *parent = nullptr);
    ~TabBarWidget() override;

    // False, changing nothing, when a tab of the id exists.
    bool addTab(const QString &id, const QString &title, bool setCurrent);
    bool removeTab(const QString &id);
    QString currentTab() const { return currentId_; }
    bool setCurrentTab(const QString &id);
    int count() const { return int(tabs_.size()); }
    void clear();
    bool contains(const QString &id) const;
    void ensureCurrentVisible();
    unsigned currentIndex() const { return currentIndex_; }
    TabItemWidget *tabAt(int index) const;

signals:
    void signal_currentChanged(QString id);
    // The tab is already removed when this is emitted.
    void signal_tabClose(QString id);
    void signal_newWhiteBoard();

public slots:
    void slot_tabClose(QString id);

protected slots:
    void addButtonClicked();
    void prevButtonClicked();
    void nextButtonClicked();
    void itemClicked();
    void scrollValueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setup();
    void updateHeight();
    void updateCurrentTab();
    int scrollPosition() const;
    void setScrollPosition(int position);

    QPushButton *addButton_ = nullptr;
    TabContainerWidget *container_ = nullptr;
    QScrollArea *scrollArea_ = nullptr;
    QPushButton *prevButton_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    // Display order; the list owns the tabs.
    std::vector<std::unique_ptr<TabItemWidget>> tabs_;
    QString currentId_;
    unsigned currentIndex_ = 0;
    TabBarShadow *shadow_ = nullptr;
};
