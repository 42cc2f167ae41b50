#include "view/SchedulePage.h"

#include "SingleApplication.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SchedulePage"));
}

// Declared here so that the owned MainWindow is a complete type where it is deleted.
SchedulePage::~SchedulePage() = default;

void SchedulePage::createAndInitMainUi()
{
    qDebug() << "SchedulePage::createAndInitMainUi";
    if (!mainWindow_) {
        // The main window's constructor makes it the process-wide one at once.
        mainWindow_ = std::make_unique<MainWindow>();
        mainWindow_->setStartPage(this);
    }
    if (!layout()) {
        const QString title = UISettings::instance()->getString(QStringLiteral("maintitle"));
        setWindowTitle(title);
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("titleLabel"));
        titleLabel->setAlignment(Qt::AlignCenter);
        auto *pageLayout = new QVBoxLayout(this);
        pageLayout->addWidget(titleLabel);
        resize(1080, 650);
    }
    SingleApplication::instance()->bindToActiveWindow(this);
}

MainWindow *SchedulePage::mainWindow() const
{
    return mainWindow_.get();
}
