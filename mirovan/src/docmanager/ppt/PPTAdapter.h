#pragma once
// The PowerPoint document (type 1): the deck is converted to a PDF by LibreOffice once, and its
// slide show is a view inside the container that paints the current slide, drawn by MuPDF to
// fit the container. A forward step first plays the slide's click animations (their count read
// from the deck), as the show of PowerPoint does, so the slide moves on when PowerPoint's would;
// the picture is the slide's finished state throughout. Without the counts every slide is one
// step. The end of the deck is announced by signal_slideWillEnd from toNextPage; a page change
// is told with signal_updateCurrentPage and can be read with getCurrentPageIndex.
#include "adapter/docadapter/SlideAdapter.h"

#include <QImage>
#include <QPointer>
#include <QVector>
#include <memory>

class LibreOfficeConverter;
class PPTShowView;

class PPTAdapter : public SlideAdapter
{
    Q_OBJECT
public:
    // Codes of signal_exception, with its source, description and help texts.
    enum Failure { OpenFailed = 1, NoEngine = 2, NoContainer = 4 };

    PPTAdapter(const QString &docId, QWidget *container);
    ~PPTAdapter() override;

    // The converter program (tests point it elsewhere); LibreOfficeConverter's default otherwise.
    void setConverterProgram(const QString &program) { program_ = program; }

    bool openPresentation(const QString &path) override;
    void startShow() override;
    void refresh() override;
    void updateLayout(bool) override;
    void show() override;
    void hide() override;
    void close() override;
    bool isLoaded() const override { return !filePath_.isEmpty(); }
    QWidget *widget() override;

    bool toFirstPage() override;
    bool toPreviousPage() override;
    bool toNextPage() override;
    bool toLastPage() override;
    bool toPage(int pageIndex, int stepIndex) override;
    int getPageCount() override { return isLoaded() ? pageCount_ : 0; }
    int currentPageIndex() override { return showing_ ? page_ : -1; }
    int getDocType() const override { return 1; }

    // The picture of the slide now shown (empty without a show).
    QImage currentSlideImage() const;
    // The current slide's click animations, and how many of them have played.
    int clickCount() const { return clickSteps_.value(page_ - 1, 0); }
    int clickIndex() const { return click_; }

public slots:
    void throwException(int code, const QString &source, const QString &desc, const QString &help);

private:
    bool gotoPage(int page);
    void paintPage();

    QString program_;
    std::unique_ptr<LibreOfficeConverter> converter_;
    QPointer<PPTShowView> view_;
    QString filePath_;
    QString pdfPath_;
    int pageCount_ = 0;
    int page_ = 1;
    QVector<int> clickSteps_; // per slide; empty when the deck's counts are unknown
    int click_ = 0;
    bool showing_ = false;
};
