#pragma once
// The device drop-down of the settings pages: a flat button showing the chosen entry, dropping
// down a styled menu of checkable entry buttons, each carrying a data text (a device id). Only a
// choice the user makes in the menu is reported; filling and selecting by data are silent.
#include <QHash>
#include <QPushButton>

class QAction;
class QButtonGroup;
class QMenu;

// One entry of the drop-down; its "hovered" property drives the hover style.
class ComboxListBtn : public QPushButton
{
public:
    explicit ComboxListBtn(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

class qSetupCombobox : public QPushButton
{
    Q_OBJECT
public:
    explicit qSetupCombobox(QWidget *parent = nullptr);

    void addItem(const QString &text, const QString &data);
    void clear();
    void setCurrentData(const QString &data);
    QString currentData() const;
    QMenu *menu() const { return m_menu; }

signals:
    void signal_currentIndexChanged();

protected slots:
    void menuAboutToShow();
    void menuTriggered(QAction *action);

private:
    QMenu *m_menu = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QPushButton *currentButton = nullptr;
    QHash<QPushButton *, QString> buttonData;
    QHash<QString, QPushButton *> dataButton;
};
