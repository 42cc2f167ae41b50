#pragma once
// Pictures into a PDF file, one picture per A4 page (the blackboard export). Each document
// takes the scale of its first picture: the factor that fits that picture into the page.
#include <QImage>
#include <QObject>
#include <QStringList>
#include <memory>

class QFile;
class QPainter;
class QPdfWriter;

class PDFImageWriter : public QObject
{
    Q_OBJECT
public:
    explicit PDFImageWriter(QObject *parent = nullptr);
    ~PDFImageWriter() override;

    // False when the file cannot be written (nothing is opened then); true, doing nothing, while
    // a document is open.
    bool open(const QString &path);
    void addImage(const QImage &image);
    // A missing or unreadable picture is skipped.
    void addImageFile(const QString &path);
    void addImages(const QList<QImage> &images);
    void addImageFiles(const QStringList &paths);
    // Ends the document.
    void close();

    int pageCount() const { return pageCount_; }
    bool isOpen() const { return writer_ != nullptr; }
    // The page's width over the picture's in whole numbers; for a picture wider than the page the
    // smaller of the real width and height ratios; 0 for an empty picture or page.
    static qreal fitFactor(const QSize &page, const QSize &picture);

private:
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    int pageCount_ = 0; // over every document this writer made
    int documentPages_ = 0; // of the open document
    bool scaled_ = false;
};
