#include "view/noticeboard/NoticeBoardFrame.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/noticeboard/NoticeEdit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kReferenceWidth = 320;
const int kMargin = 20;

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

const char kCountStyle[] = "QLabel#notice_curCharNumLabel{color:%1;padding:0;font-size:14px}";

} // namespace

NoticeBoardFrame::NoticeBoardFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("notice"));
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    noNoticeHeight_ = user && user->isTeacher() ? 95 : 73;
}

void NoticeBoardFrame::setEditable(bool editable)
{
    editable_ = editable;
}

void NoticeBoardFrame::updateStyle()
{
    ClientContext *context = ClientContext::instance();
    const bool largeClass = context && context->getClassMode() == 3;
    setStyleSheet(largeClass ? QStringLiteral("NoticeBoardFrame#notice{background-color: transparent;border-bottom:1px "
                                              "solid #0fffffff;}")
                             : QStringLiteral("NoticeBoardFrame#notice{background-color: rgba(255, 255, 255, "
                                              "255);border-bottom:1px solid #0fffffff;}"));
    if (!noticeEdit_)
        buildUi();
}

void NoticeBoardFrame::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(15);

    auto *titleRow = new QFrame(this);
    titleRow->setFixedHeight(20);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addSpacing(16);
    auto *title = new QLabel(text("classroomnotice"), titleRow);
    title->setObjectName(QStringLiteral("notice_titletext"));
    title->setStyleSheet(QStringLiteral("QLabel#notice_titletext{color:rgba(255,255,255,128);font:14px;}"));
    titleLayout->addWidget(title);
    editButton_ = new QPushButton(titleRow);
    editButton_->setObjectName(QStringLiteral("notice_editbtn"));
    editButton_->setFixedSize(16, 16);
    editButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    editButton_->setStyleSheet(
        QStringLiteral("QPushButton#notice_editbtn{border-image: url(:/icon/images/icon_edit_notice_disable.png);}"));
    editButton_->hide();
    titleLayout->addWidget(editButton_, 0, Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addSpacing(kMargin);
    connect(editButton_, &QPushButton::clicked, this, &NoticeBoardFrame::editNotice);
    layout->addWidget(titleRow);

    noNoticeLabel_ = new QLabel(noNoticeHeight_ == 95 ? text("classroomnonotice_teacher")
                                                      : text("classroomnonotice_student"),
                                this);
    noNoticeLabel_->setObjectName(QStringLiteral("no_notice_titletext"));
    noNoticeLabel_->setStyleSheet(QStringLiteral("QLabel#no_notice_titletext{color:rgba(255,255,255,76);font:12px;}"));
    noNoticeLabel_->setContentsMargins(20, 3, 20, 0);
    noNoticeLabel_->hide();
    layout->addWidget(noNoticeLabel_);

    auto *editRow = new QFrame(this);
    editRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *editLayout = new QHBoxLayout(editRow);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addSpacing(kMargin);
    noticeEdit_ = new NoticeEdit(editRow);
    noticeEdit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    noticeEdit_->setFixedHeight(68);
    noticeEdit_->hide();
    noticeEdit_->setMaxTextLength(kMaxChars);
    noticeEdit_->setLineSpacing(5);
    noticeEdit_->setStyleSheetFiles(QStringLiteral(":/qss/scripts/notice_input_box_hint.qss"),
                                    QStringLiteral(":/qss/scripts/notice_input_box.qss"));
    noticeEdit_->setHintText(QString());
    noticeEdit_->setEditing(false);
    connect(noticeEdit_, &NoticeEdit::inputChanged, this, &NoticeBoardFrame::onInputChanged);
    editLayout->addWidget(noticeEdit_);
    editLayout->addSpacing(kMargin);
    layout->addWidget(editRow);

    buttonRow_ = new QFrame(this);
    buttonRow_->setFixedHeight(35);
    buttonRow_->hide();
    auto *buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addSpacing(24);
    charCountLabel_ = new QLabel(QStringLiteral("0"), buttonRow_);
    charCountLabel_->setObjectName(QStringLiteral("notice_curCharNumLabel"));
    charCountLabel_->setStyleSheet(QStringLiteral("QLabel#notice_curCharNumLabel{color:#8c8c8c;padding:0;font-size:14px}"));
    buttons->addWidget(charCountLabel_);
    auto *limit = new QLabel(QStringLiteral("/ %1").arg(kMaxChars), buttonRow_);
    limit->setObjectName(QStringLiteral("notice_limitNumLabel"));
    limit->setStyleSheet(QStringLiteral("QLabel#notice_limitNumLabel{color:#8c8c8c;padding:0;font-size:14px}"));
    buttons->addWidget(limit);
    buttons->addStretch(10);
    saveButton_ = new QPushButton(text("save"), buttonRow_);
    saveButton_->setObjectName(QStringLiteral("noticesavebtn"));
    saveButton_->setFixedSize(48, 26);
    saveButton_->setStyleSheet(
        QStringLiteral("QPushButton#noticesavebtn{border-radius:13px;color:white;background:#5280FB;font-size:12px}"));
    connect(saveButton_, &QPushButton::clicked, this, &NoticeBoardFrame::selectSave);
    buttons->addWidget(saveButton_);
    buttons->addSpacing(8);
    cancelButton_ = new QPushButton(text("cancel"), buttonRow_);
    cancelButton_->setObjectName(QStringLiteral("noticecancelbtn"));
    cancelButton_->setFixedSize(48, 26);
    cancelButton_->setStyleSheet(QStringLiteral("QPushButton#noticecancelbtn{border-radius:13px;color:#80ffffff;"
                                                "background:transparent;font-size:12px;border:1px solid #D9D9D9;}"));
    connect(cancelButton_, &QPushButton::clicked, this, &NoticeBoardFrame::selectCancel);
    buttons->addWidget(cancelButton_);
    buttons->addSpacing(kMargin);
    layout->addWidget(buttonRow_);
    layout->addSpacing(10);
}

void NoticeBoardFrame::setEditing(bool on)
{
    if (on == editing_ || !noticeEdit_)
        return;
    editing_ = on;
    if (on) {
        buttonRow_->show();
        noticeEdit_->show();
        noticeEdit_->setEditing(true);
        editButton_->hide();
        setFixedHeight(160);
        noNoticeLabel_->hide();
    } else {
        buttonRow_->hide();
        noticeEdit_->setEditing(false);
        editButton_->show();
        setFixedHeight(120);
    }
}

void NoticeBoardFrame::refreshView()
{
    if (!noticeEdit_)
        return;
    if (editing_)
        setEditing(false);
    if (currentNotice_.isEmpty()) {
        noticeEdit_->hide();
        noNoticeLabel_->show();
        setFixedHeight(noNoticeHeight_);
    } else {
        noticeEdit_->setPlainText(currentNotice_);
        noticeEdit_->show();
        noNoticeLabel_->hide();
        setFixedHeight(120);
    }
}

void NoticeBoardFrame::editNotice(bool)
{
    setEditing(true);
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("53"), QStringLiteral("edit_notice"), {}, 0,
                       QStringLiteral("teacher_edit_notice"));
}

void NoticeBoardFrame::selectSave(bool)
{
    if (!publishEnabled_) {
        popTipDialog(text("cannotpublish"));
        return;
    }
    setEditing(false);
    const QString notice = noticeEdit_->trimmedText();
    if (notice == currentNotice_ && !notice.isEmpty())
        return;
    currentNotice_ = notice;
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (entry && !entry->isExperienceLesson())
        emit publishNotice(percentEncodeText(currentNotice_));
    refreshView();
}

void NoticeBoardFrame::selectCancel(bool)
{
    setEditing(false);
    refreshView();
}

void NoticeBoardFrame::onInputChanged(int charCount, int)
{
    charCountLabel_->setText(QString::number(charCount));
    charCountLabel_->setStyleSheet(
        QString::fromLatin1(kCountStyle).arg(charCount < kMaxChars ? QStringLiteral("rgba(255,255,255,128)") : QStringLiteral("red")));
}

void NoticeBoardFrame::onRecvNotice(QString msg)
{
    if (editing_)
        return;
    qDebug() << "NoticeBoardFrame::onRecvNotice";
    currentNotice_ = percentDecodeText(msg);
    lastNotice_ = currentNotice_;
    refreshView();
}

void NoticeBoardFrame::onEnablePublish()
{
    publishEnabled_ = true;
    setEditButtonEnabled(editable_);
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const User *user = context ? context->getCurrentUser() : nullptr;
    if (!entry || !user || !entry->isExperienceLesson())
        return;
    const QString kept =
        serializationCenter::instance()->getNotice(entry->getId(), user->getId(), entry->getCategory());
    // An empty value means nothing was kept for this class; replacing with it would wipe the
    // notice the chat delivered.
    if (kept.isEmpty())
        return;
    currentNotice_ = kept;
    lastNotice_ = currentNotice_;
    refreshView();
}

void NoticeBoardFrame::onDisablePublish()
{
    publishEnabled_ = false;
    setEditButtonEnabled(false);
}

void NoticeBoardFrame::setEditButtonEnabled(bool enable)
{
    if (!editButton_)
        return;
    if (enable) {
        editButton_->setStyleSheet(
            QStringLiteral("QPushButton#notice_editbtn{border-image: url(:/icon/images/icon_edit_notice.png);}"));
        editButton_->show();
        editButton_->setEnabled(true);
        return;
    }
    editButton_->setStyleSheet(
        QStringLiteral("QPushButton#notice_editbtn{border-image: url(:/icon/images/icon_edit_notice_disable.png);}"));
    if (editable_) {
        editButton_->show();
        editButton_->setEnabled(false);
    } else {
        editButton_->hide();
    }
}

void NoticeBoardFrame::slot_onPublishNoticeResult(QString msg, bool result)
{
    if (result) {
        lastNotice_ = percentDecodeText(msg);
        currentNotice_ = lastNotice_;
        refreshView();
        ClientContext *context = ClientContext::instance();
        const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
        const User *user = context ? context->getCurrentUser() : nullptr;
        if (entry && user && entry->isExperienceLesson())
            serializationCenter::instance()->saveNotice(entry->getId(), user->getId(), entry->getCategory(),
                                                        currentNotice_);
        return;
    }
    currentNotice_ = lastNotice_;
    refreshView();
    showToast(EToastTipType(0), QStringLiteral("noticepublishfailed"), 5000);
}

void NoticeBoardFrame::clearNotice()
{
    currentNotice_.clear();
    lastNotice_.clear();
    publishEnabled_ = false;
    if (noticeEdit_)
        noticeEdit_->clear();
    setEditing(false);
    refreshView();
}

void NoticeBoardFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const double ratio = double(width()) / kReferenceWidth;
    qDebug() << "NoticeBoardFrame::resizeEvent:" << width() << ratio;
    if (buttonRow_)
        buttonRow_->setFixedHeight(int(35 * ratio));
}
