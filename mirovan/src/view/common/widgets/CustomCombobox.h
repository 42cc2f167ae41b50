#pragma once
// A combo box whose list holds one ComboxListView row per entry, each pairing a hidden
// identifier with its display text; a row click selects by identifier and closes the list.
#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QVector>

class ComboxListView;
class QListWidget;

class CustomCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit CustomCombobox(QWidget *parent = nullptr);

    // Appends one entry per element (identifier to text), in the hash's order, numbered from 0.
    void setItems(const QHash<QString, QString> &items);
    void clearItems();
    QString itemId(int index) const;
    QString currentItemId() const;
    // false without entries (nothing changes) and when a row has the identifier (that row is
    // selected); true when none has it, with the first entry selected.
    bool selectById(const QString &id);
    QListWidget *listView() const { return listView_; }

signals:
    void selectChanged();

public slots:
    void selectItem(int index, const QString &data);

private:
    QListWidget *listView_;                  // owned by the combo box once set as its view
    QVector<QPointer<ComboxListView>> rows_; // deleted by clearItems()
};
