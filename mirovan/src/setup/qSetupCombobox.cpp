/*
 * Builds a drop-down from a push button and a QMenu whose entries are buttons wrapped in widget
 * actions. Two hashes, button to data and data to button, are filled as entries are added and
 * serve the lookups in both directions. The release of an entry triggers its action, and the
 * menu's triggered signal then leads to menuTriggered, which records the choice and reports it.
 */
#include "setup/qSetupCombobox.h"

#include "utils/stylesheetreader/StyleSheetReader.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMenu>
#include <QWidgetAction>

ComboxListBtn::ComboxListBtn(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("ComboxListBtn"));
    setCheckable(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setProperty("hovered", QStringLiteral("false"));
}

bool ComboxListBtn::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverEnter || type == QEvent::HoverMove || type == QEvent::HoverLeave) {
        setProperty("hovered", type == QEvent::HoverLeave ? QStringLiteral("false") : QStringLiteral("true"));
        // Setting the same sheet again makes Qt evaluate the selectors on the hovered property
        // anew; changing a dynamic property does not restyle the button by itself.
        setStyleSheet(styleSheet());
    }
    return QPushButton::event(event);
}

qSetupCombobox::qSetupCombobox(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("devicemenulist"));
    m_menu->setAttribute(Qt::WA_TranslucentBackground);
    m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint | Qt::Popup);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &qSetupCombobox::menuAboutToShow);
    connect(m_menu, &QMenu::triggered, this, &qSetupCombobox::menuTriggered);
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setExclusive(true);
}

void qSetupCombobox::addItem(const QString &text, const QString &data)
{
    if (!m_menu)
        return;
    auto *action = new QWidgetAction(m_menu);
    auto *button = new ComboxListBtn(this);
    button->setText(text);
    buttonGroup->addButton(button);
    buttonData.insert(button, data);
    dataButton.insert(data, button);
    // An entry added while no text is shown becomes the visible one. currentButton is left alone
    // here, so currentData() stays empty until setCurrentData or a menu choice sets it.
    if (QPushButton::text().isEmpty()) {
        button->setChecked(true);
        setText(text);
    }
    action->setDefaultWidget(button);
    connect(button, &QPushButton::released, action, &QAction::trigger);
    m_menu->addAction(action);
}

void qSetupCombobox::clear()
{
    // The hashes and currentButton hold raw pointers to the entry buttons, so they are emptied
    // before the buttons go away with their actions.
    buttonData.clear();
    dataButton.clear();
    currentButton = nullptr;
    const QList<QAction *> actions = m_menu->actions();
    for (QAction *action : actions) {
        m_menu->removeAction(action);
        delete action; // the widget action deletes its entry button
    }
}

void qSetupCombobox::setCurrentData(const QString &data)
{
    // For data that is not listed value() gives a null pointer, and the selection stays as it was.
    QPushButton *button = dataButton.value(data);
    if (!button)
        return;
    currentButton = button;
    button->setChecked(true);
    setText(button->text());
}

QString qSetupCombobox::currentData() const
{
    return currentButton ? buttonData.value(currentButton) : QString();
}

void qSetupCombobox::menuAboutToShow()
{
    if (!m_menu)
        return;
    m_menu->setStyleSheet(QssLoader::instance()->readQss(QStringLiteral(":/qss/scripts/setupcombobox.qss")));
    m_menu->setFixedWidth(width());
}

void qSetupCombobox::menuTriggered(QAction *action)
{
    m_menu->hide();
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    auto *button = widgetAction ? qobject_cast<QPushButton *>(widgetAction->defaultWidget()) : nullptr;
    if (!button)
        return;
    currentButton = button;
    setText(button->text());
    emit signal_currentIndexChanged();
}
