#include "view/pagecontrol/PagesControlBar.h"

#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

struct PageButton
{
    const char *name;
    const char *icon;
    const char *hoverIcon;
    void (PagesControlBar::*slot)();
};

const PageButton kFirst{"toFirstPage", "icon_first_page", "icon_first_page_hover", &PagesControlBar::toFirstPage};
const PageButton kPrevious{"toPreviousPage", "icon_previous_page", "icon_previous_page_hover",
                           &PagesControlBar::toPreviousPage};
const PageButton kNext{"toNextPage", "icon_next_page", "icon_next_page_hover", &PagesControlBar::toNextPage};
const PageButton kLast{"toLastPage", "icon_last_page", "icon_last_page_hover", &PagesControlBar::toLastPage};

QLabel *makeSeparator(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(1, 16);
    label->setStyleSheet(QStringLiteral("background-color: rgba(173, 180, 194, 120)"));
    return label;
}

} // namespace

PagesControlBar::PagesControlBar(const QString &containerId, QWidget *parent)
    : SlideControlBar(containerId, parent)
    , checkTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("PagesControlBar"));
    connect(checkTimer_, &QTimer::timeout, this, &PagesControlBar::slot_timeout);
}

void PagesControlBar::setup()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(30);
    setFixedWidth(220);
    applyBackgroundAttribute();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // No page key (Home, Left, Right, End) is grabbed: an application-wide grab with no handler
    // would only take those keys from the whiteboard and every text field.
    auto button = [this](const PageButton &spec) {
        QPushButton *b = createButton(QString::fromLatin1(spec.name), QSize(20, 20), QString::fromLatin1(spec.icon),
                                      QString::fromLatin1(spec.hoverIcon),
                                      UISettings::instance()->getString(QString::fromLatin1(spec.name)));
        connect(b, &QPushButton::clicked, this, spec.slot);
        return b;
    };
    const auto vcenter = Qt::AlignVCenter;

    layout->addStretch(1);
    layout->addWidget(button(kFirst), 0, vcenter);
    layout->addSpacing(10);
    layout->addWidget(makeSeparator(this), 0, vcenter);
    layout->addSpacing(10);
    layout->addWidget(button(kPrevious), 0, vcenter);

    pageEdit_ = new QLineEdit(this);
    pageEdit_->setObjectName(QStringLiteral("pageEdit"));
    pageEdit_->setFixedSize(28, 18);
    pageEdit_->setStyleSheet(QStringLiteral("border:2px groove gray;border-radius:6px;padding:2px 2px"));
    connect(pageEdit_, &QLineEdit::returnPressed, this, &PagesControlBar::updatePageEdit);
    layout->addWidget(pageEdit_, 0, Qt::AlignCenter);

    auto *slash = new QPushButton(QStringLiteral("/"), this);
    slash->setObjectName(QStringLiteral("pageSeparator"));
    slash->setFixedSize(10, 30);
    slash->setFocusPolicy(Qt::NoFocus);
    slash->setStyleSheet(QStringLiteral("background-color:transparent"));
    layout->addWidget(slash, 0, Qt::AlignCenter);

    auto *total = new QPushButton(QString::number(pageCount_), this);
    total->setObjectName(QStringLiteral("indexPage"));
    total->setFixedSize(18, 30);
    total->setFocusPolicy(Qt::NoFocus);
    total->setStyleSheet(QStringLiteral("background-color:transparent"));
    layout->addWidget(total, 0, Qt::AlignCenter);

    layout->addWidget(button(kNext), 0, vcenter);
    layout->addSpacing(10);
    layout->addWidget(makeSeparator(this), 0, vcenter);
    layout->addSpacing(10);
    layout->addWidget(button(kLast), 0, vcenter);
    layout->addStretch(1);

    resumePageCheck();
}

void PagesControlBar::applyBackgroundAttribute()
{
    setAttribute(Qt::WA_TranslucentBackground, true);
}

QPushButton *PagesControlBar::createButton(const QString &objectName, const QSize &size, const QString &icon,
                                           const QString &hoverIcon, const QString &toolTip)
{
    return makeButton(objectName, size, toolTip,
                      QStringLiteral("QPushButton {image: url(':/icon/images/%1');} QPushButton:hover{image: "
                                     "url(':/icon/images/%2')} QToolTip{background-color:white;color:black;}")
                          .arg(icon, hoverIcon));
}

void PagesControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (adapter == adapter_)
        return;
    SlideControlBar::setSlideAdapter(adapter);
    // By name: the asynchronous H5 adapter declares its own signal of that name, which a
    // connection to the interface's signal would never hear.
    if (adapter)
        connect(adapter, SIGNAL(signal_updateCurrentPage(int, int)), this, SLOT(slot_updateCurrentPage(int, int)),
                Qt::QueuedConnection);
}

void PagesControlBar::slideOpened(bool successed)
{
    currentPage_ = 0;
    currentStep_ = 0;
    pageCount_ = adapter_ ? adapter_->getPageCount() : 0;
    if (successed && pageCount_ > 0) {
        updateSlidePageIndex(1, 0, true);
        showBar();
        if (pageEdit_) {
            // Only real pages can be typed: page 0 would go out to the class as a flip. The range
            // is the validator's, so each document resets it rather than adding another one.
            auto *pages = qobject_cast<QIntValidator *>(pageEdit_->findChild<QValidator *>());
            if (pages && pageEdit_->validator() == pages)
                pages->setRange(1, pageCount_);
            else
                pageEdit_->setValidator(new QIntValidator(1, pageCount_, pageEdit_));
        }
    } else {
        hideBar();
    }
}

void PagesControlBar::slideWillEnd()
{
    qInfo().noquote() << QStringLiteral("DocProcessTag:PagesControlBar::slideWillEnd:") + containerId_;
}

void PagesControlBar::setDisplayEnabled(bool enabled)
{
    displayEnabled_ = enabled;
}

void PagesControlBar::showBar()
{
    if (pageCount_ > 0 && displayEnabled_)
        show();
    else
        hide();
}

void PagesControlBar::hideBar()
{
    hide();
}

void PagesControlBar::updateSlidePageIndex(int pageIndex, int stepIndex, bool sync)
{
    auto *total = findChild<QPushButton *>(QStringLiteral("indexPage"));
    auto *edit = findChild<QLineEdit *>(QStringLiteral("pageEdit"));
    int page = pageIndex <= 1 ? 1 : pageIndex;
    if (page > pageCount_)
        page = pageCount_;
    // A repeated page and step is dropped whatever the page count, so the class is not told twice.
    // Without pages any request is dropped, whatever its step, so no page 0 goes out to the class
    // before the document has opened; the total keeps the text it had.
    if (pageCount_ == 0 || (page == currentPage_ && stepIndex == currentStep_)) {
        qInfo().noquote() << QStringLiteral(
                                 "DocProcessTag:PagesControlBar::updateSlidePageIndex:page not changed or page num is:")
                                 + QString::number(pageCount_);
        return;
    }
    currentPage_ = page;
    currentStep_ = stepIndex;
    if (total)
        total->setText(QString::number(pageCount_));
    if (edit)
        edit->setText(QString::number(page));
    if (sync) {
        emit signal_slidePageFlipped(containerId_, page, stepIndex);
        emit signal_slidePageChange();
    }
}

void PagesControlBar::slot_updateCurrentPage(int pageIndex, int stepIndex)
{
    if (pageIndex == currentPage_ && stepIndex == currentStep_) {
        qInfo().noquote() << QStringLiteral("DocProcessTag:PagesControlBar::slot_updateCurrentPage:page not changed");
        return;
    }
    updateSlidePageIndex(pageIndex, stepIndex, true);
}

void PagesControlBar::clearEditFocus()
{
    if (pageEdit_)
        pageEdit_->clearFocus();
}

void PagesControlBar::toFirstPage()
{
    clearEditFocus();
    if (adapter_)
        qInfo() << "PagesControlBar::toFirstPage:" << adapter_->toFirstPage();
}

void PagesControlBar::toPreviousPage()
{
    clearEditFocus();
    if (adapter_)
        qInfo() << "PagesControlBar::toPreviousPage:" << adapter_->toPreviousPage();
}

void PagesControlBar::toNextPage()
{
    clearEditFocus();
    if (adapter_)
        qInfo() << "PagesControlBar::toNextPage:" << adapter_->toNextPage();
}

void PagesControlBar::toLastPage()
{
    clearEditFocus();
    if (adapter_)
        qInfo() << "PagesControlBar::toLastPage:" << adapter_->toLastPage();
}

void PagesControlBar::toPage(int pageIndex, int stepIndex)
{
    if (adapter_)
        qInfo() << "PagesControlBar::toPage:" << pageIndex << stepIndex << adapter_->toPage(pageIndex, stepIndex);
}

void PagesControlBar::updatePageEdit()
{
    if (!pageEdit_)
        return;
    const QString text = pageEdit_->text();
    if (text.isEmpty())
        return;
    bool ok = false;
    const int page = text.toInt(&ok);
    // Page 0 or a page past the end would go out to the class as a flip (see the validator).
    if (!ok || page < 1 || page > pageCount_) {
        qWarning().noquote() << QStringLiteral("PagesControlBar::updatePageEdit:page out of range:") + text;
        return;
    }
    if (page == currentPage_)
        return;
    toPage(page, 0);
    emit signal_slidePageFlipped(containerId_, page, 0);
}

void PagesControlBar::startPageCheck()
{
    checking_ = true;
    checkTimer_->start(1500);
}

void PagesControlBar::stopPageCheck()
{
    checking_ = false;
    pausePageCheck();
}

void PagesControlBar::resumePageCheck()
{
    if (checking_)
        checkTimer_->start(500);
}

void PagesControlBar::pausePageCheck()
{
    checkTimer_->stop();
}

// The timer runs no page check of its own: the bar learns the pages from the document's open and
// page reports alone, so its timeout only stops it.
void PagesControlBar::slot_timeout()
{
    pausePageCheck();
}
