/*
 * Keeps three things in step: the list widget's items, the row widgets laid over them and rows_,
 * so that one index addresses all three. A row's click signal comes back through selectItem(),
 * while selectById() is the way in for code.
 */
#include "view/common/widgets/CustomCombobox.h"

#include "view/common/widgets/ComboxListView.h"
#include "view/common/widgets/NoFocusFrameDelegate.h"

#include <QListWidget>

CustomCombobox::CustomCombobox(QWidget *parent)
    : QComboBox(parent)
    , listView_(new QListWidget())
{
    listView_->setItemDelegate(new NoFocusFrameDelegate(this));
    // The model goes in before the view: setView() would otherwise try to give the list widget
    // another model, which QListWidget does not allow.
    setModel(listView_->model());
    setView(listView_);
}

void CustomCombobox::setItems(const QHash<QString, QString> &items)
{
    int index = 0;
    for (auto it = items.cbegin(); it != items.cend(); ++it, ++index) {
        auto *row = new ComboxListView(listView_, index);
        row->setItemId(it.key());
        connect(row, &ComboxListView::choseThisItem, this, &CustomCombobox::selectItem);
        auto *item = new QListWidgetItem(it.value(), listView_);
        listView_->setItemWidget(item, row);
        rows_.append(row);
    }
}

void CustomCombobox::clearItems()
{
    for (int i = listView_->count() - 1; i >= 0; --i)
        delete listView_->takeItem(i);
    // A QPointer turns null when the view has already deleted its row, and deleting null does
    // nothing.
    for (const QPointer<ComboxListView> &row : qAsConst(rows_))
        delete row.data();
    rows_.clear();
}

QString CustomCombobox::itemId(int index) const
{
    if (index < 0 || index >= rows_.size() || !rows_.at(index))
        return QString();
    return rows_.at(index)->itemId();
}

QString CustomCombobox::currentItemId() const
{
    return itemId(currentIndex());
}

bool CustomCombobox::selectById(const QString &id)
{
    if (count() == 0 || count() != rows_.size())
        return false;
    // The first entry is the fallback when nothing matches. Going from entry 2 to entry 3 thus
    // passes through 0, and currentIndexChanged can fire twice.
    setCurrentIndex(0);
    const QByteArray wanted = id.toUtf8();
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i) && rows_.at(i)->itemId().toUtf8() == wanted) {
            setCurrentIndex(i);
            return false;
        }
    }
    return true;
}

void CustomCombobox::selectItem(int index, const QString &data)
{
    if (index >= 0 && index < rows_.size() && index != currentIndex() && rows_.at(index) &&
        rows_.at(index)->itemId() == data) {
        setCurrentIndex(index);
        emit selectChanged();
    }
    hidePopup();
}
