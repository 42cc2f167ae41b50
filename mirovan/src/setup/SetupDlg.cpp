#include "setup/SetupDlg.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "setup/AudioTestView.h"
#include "setup/CommView.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/VideoTestView.h"
#include "utils/stylesheetreader/StyleSheetReader.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "utils/viewutility/WindowHost.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key), QString());
}

DeviceController *devices()
{
    return DeviceController::ofCurrentClass();
}

} // namespace

SetupDlg::SetupDlg(QWidget *parent) : QDialog(parent)
{
    qDebug() << "SetupDlg::SetupDlg";
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    // Its drag helper comes from whoever builds it (the class board): a view widget this folder
    // may not include.
    m_navigation = new QButtonGroup(this);
    setFixedSize(600, 470);
    setObjectName(QStringLiteral("SetupDlgbgk"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("setupdlg_title"));
    title->setFixedHeight(51);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto *titleText = new QLabel(text("setup_title"), title);
    titleText->setObjectName(QStringLiteral("setup_titletext"));
    titleText->setAlignment(Qt::AlignCenter);
    auto *close = new QPushButton(title);
    close->setObjectName(QStringLiteral("setupdlg_close"));
    close->setFlat(true);
    connect(close, &QPushButton::released, this, &SetupDlg::slot_close);
    titleRow->addSpacing(38);
    titleRow->addStretch(1);
    titleRow->addWidget(titleText);
    titleRow->addStretch(1);
    titleRow->addWidget(close);
    titleRow->addSpacing(16);
    column->addWidget(title);

    auto *content = new QWidget(this);
    content->setMinimumHeight(300);
    auto *contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    auto *left = new QWidget(content);
    left->setObjectName(QStringLiteral("setupdlg_left"));
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(0, 0, 1, 0);
    m_left->setSpacing(0);
    m_left->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("rightstack"));
    contentRow->addWidget(left);
    contentRow->addWidget(m_pages);
    column->addWidget(content);

    if (hasGeneralPage())
        addPage(QStringLiteral("comm"), "setup_set_comm", [this] { return new CommView(this); });
    addPage(QStringLiteral("audio"), "setup_set_audio", [this] { return new AudioTestView(this); });
    addPage(QStringLiteral("video"), "setup_set_video", [this] { return new VideoTestView(this); });
    connect(this, &SetupDlg::signal_updateUI, this, &SetupDlg::slot_updateUI, Qt::QueuedConnection);
}

SetupDlg::~SetupDlg()
{
    qDebug() << "SetupDlg::~SetupDlg";
    m_videoButton = nullptr;
}

bool SetupDlg::hasGeneralPage()
{
    ClientContext *client = ClientContext::instance();
    const User *user = client ? client->getCurrentUser() : nullptr;
    if (!user || !user->isTeacher())
        return false;
    const int mode = client->getClassMode();
    if (mode == 2)
        return true;
    const QString smallMode = client->getConfigValue(QStringLiteral("smallClassMode"));
    return mode == 4 && smallMode != QLatin1String("partial") && smallMode != QLatin1String("super")
           && client->getSmallClassMode() != QLatin1String("largeGroupClass");
}

void SetupDlg::addPage(const QString &name, const char *textKey, const std::function<QWidget *()> &makePage)
{
    auto *button = new QPushButton(text(textKey), m_left->parentWidget());
    button->setObjectName(QStringLiteral("setup_btn_") + name);
    button->setFixedSize(160, 44);
    button->setCheckable(true);
    m_navigation->addButton(button);
    m_left->insertWidget(m_left->count() - 1, button);
    QWidget *page = makePage();
    m_pages->addWidget(page);
    connect(button, &QPushButton::released, this, [this, page] { m_pages->setCurrentWidget(page); });
    if (name == QLatin1String("video"))
        m_videoButton = button;
}

int SetupDlg::exec()
{
    WindowHost &windows = windowHost();
    if (!windows.canOpenModalDialog())
        return 0;
    if (DeviceController *local = devices())
        local->refreshDevices();
    StreamContext::stopDeviceTest();
    windows.setModalDialog(this);
    const int result = QDialog::exec();
    if (!windows.mainWindow())
        return result;
    windows.setModalDialog(nullptr);
    StreamContext::stopDeviceTest();
    if (DeviceController *local = devices())
        local->setDevicesChecked(true);
    if (RemoteDeviceCheckSession *check = RemoteDeviceCheckSession::instance())
        check->closeCheck();
    return result;
}

void SetupDlg::slot_close()
{
    close();
}

void SetupDlg::slot_updateUI()
{
    if (m_videoButton)
        m_videoButton->click();
}

void SetupDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setStyleSheet(StyleSheetReader::instance()->readFile(QStringLiteral(":/qss/scripts/setupdlg.qss")));
    if (QWidget *main = windowHost().mainWindow())
        centerWidgetOnParent(this, main);
    emit signal_updateUI();
}

void SetupDlg::resizeEvent(QResizeEvent *event)
{
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, Qt::color1);
    painter.end();
    setMask(shape);
    QDialog::resizeEvent(event);
}
