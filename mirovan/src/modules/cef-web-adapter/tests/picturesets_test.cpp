// The document host's picture sets as the client reads them: the PDF's pages (PNGs the client's
// own renderer made) open on the teacher as a PDF page set, the image host's pictures as an image
// host page set; each reports its three slides, turns with the page operations (the page's top
// shows the picture turned to, read in the page and in the display's pixels), and a student's
// adapter of the announced kind turns where the teacher's page turn says.
#include "adapter/imsession/tests/SessionFixture.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/SlideAdapter.h"
#include "docmanager/StudentDocFactory.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "pages/DocumentHost.h"
#include "utils/utility/Utility.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/PagesScrollBar.h"

#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QWidget>

using namespace browsertest;
using qortest::DocumentHost;

namespace {

struct SetCase
{
    DocumentHost::Pictures set;
    const char *name;
    bool onImageHost;
    int syncType;
};

const SetCase kSets[] = {{DocumentHost::Pictures::Pdf, "pdf", false, DocType::PdfPage},
                         {DocumentHost::Pictures::Docqs, "docqs", true, DocType::ImageHostPage}};

QString urlOf(const DocumentHost &host, const SetCase &c)
{
    return c.onImageHost ? host.picturesUrl(c.set, DocumentHost::imageHostName()) : host.picturesUrl(c.set);
}

// Which page's picture the top of the page shows: its 1-based number, 0 for none.
int topPicture(CefWebView *view)
{
    const QVariant src = evalValue(
        view, QStringLiteral("(function(){var e=document.elementFromPoint(innerWidth/2,40);"
                             "return e&&e.tagName==='IMG'?e.getAttribute('src'):'';})()"));
    const QString name = src.toString();
    return name.startsWith(QLatin1String("page")) ? name.mid(4, 1).toInt() : 0;
}

bool near(QRgb c, const QColor &expected)
{
    return qAbs(qRed(c) - expected.red()) < 40 && qAbs(qGreen(c) - expected.green()) < 40 &&
           qAbs(qBlue(c) - expected.blue()) < 40;
}

// The display's pixel at the centre of the widget (the browser paints beside Qt's backing store).
QRgb shownAt(QWidget *widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.pixel(centre);
}

QByteArray get(const QString &url)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    qortest::waitUntil([&] { return reply->isFinished(); }, 20000);
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

CefWebView *viewIn(QWidget *area)
{
    const QList<CefWebView *> views = area->findChildren<CefWebView *>();
    return views.isEmpty() ? nullptr : views.last();
}

class PictureSets : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    static void SetUpTestSuite()
    {
        WithPages::SetUpTestSuite();
        host = std::make_unique<DocumentHost>();
        ASSERT_TRUE(host->start());
    }
    static void TearDownTestSuite()
    {
        host.reset();
        WithPages::TearDownTestSuite();
    }
    void TearDown() override
    {
        MutiDocManager::instance()->reset();
        serializationCenter::instance()->setCurrentUserIsTeacher(false);
        SessionFixture::TearDown();
    }
    void teacherInClass()
    {
        joinClass(QStringLiteral("teacher"), QStringLiteral("t1"));
        session->classStarted(true);
        context()->setConfigValue(QStringLiteral("newVirovovu"), QStringLiteral("true"));
        serializationCenter *store = serializationCenter::instance();
        store->setCurrentUserIsTeacher(true);
        store->setClassIdentity(QStringLiteral("7"), QStringLiteral("c1"));
        store->setDocsList({});
        area.move(0, 0);
        area.resize(800, 450);
        area.show();
        MutiDocManager::Hosts hosts;
        hosts.board = &board;
        hosts.docArea = &area;
        hosts.controlBarHost = &barHost;
        hosts.scrollBarHost = &scrollHost;
        MutiDocManager::instance()->init(hosts);
    }

    static inline std::unique_ptr<DocumentHost> host;
    QObject board;
    QWidget area, barHost;
    ScrollBarFrame scrollHost;
};

TEST(PictureSetHost, MakesThreePicturesOfTheirPageColoursAndMarks)
{
    // The pictures as the host serves them: each filled with its page's colour, its number as
    // white squares in the top left corner.
    DocumentHost host;
    ASSERT_TRUE(host.start());
    for (const SetCase &c : kSets) {
        SCOPED_TRACE(c.name);
        const QList<QColor> colours = DocumentHost::pageColours(c.set);
        ASSERT_EQ(colours.size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString name = QStringLiteral("page%1.%2").arg(page).arg(c.set == DocumentHost::Pictures::Docqs && page == 3 ? "jpg" : "png");
            const QImage picture = QImage::fromData(get(host.pages().url(QStringLiteral("/documents/%1/%2").arg(c.name, name))));
            ASSERT_FALSE(picture.isNull()) << qPrintable(name);
            EXPECT_GT(picture.width(), picture.height()) << "a landscape page";
            EXPECT_TRUE(near(picture.pixel(picture.width() / 2, picture.height() / 2), colours.at(page - 1)));
            int marks = 0;
            const int side = picture.width() / 16;
            for (int i = 0; i < 4; ++i)
                marks += near(picture.pixel(side * (1 + 2 * i) + side / 2, side + side / 2), Qt::white) ? 1 : 0;
            EXPECT_EQ(marks, page);
        }
    }
}

TEST_F(PictureSets, TheTeacherOpensEachSetAsItsKindAndTurnsItsPages)
{
    teacherInClass();
    MutiDocManager *manager = MutiDocManager::instance();
    for (const SetCase &c : kSets) {
        SCOPED_TRACE(c.name);
        const QString url = urlOf(*host, c);
        EXPECT_EQ(DocType::fromFileName(url), c.onImageHost ? DocType::ImageHostPage : DocType::H5Courseware);
        ASSERT_TRUE(manager->openDoc(url, QStringLiteral("Pictures")));
        ASSERT_TRUE(qortest::waitUntil([&] { return manager->pendingOpens().isEmpty(); }, 30000));
        DocContainer *container = manager->currentContainer();
        ASSERT_NE(container, nullptr);
        SlideAdapter *adapter = container->adapter();
        ASSERT_NE(adapter, nullptr);
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getSyncDocType() == c.syncType; }, 20000))
            << "the page's slide type names the kind";
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getPageCount() == 3; }, 20000));
        for (int page = 1; page <= 3; ++page)
            EXPECT_GE(host->pictureRequests(c.set, page), 1) << "picture " << page << " was fetched";
        QVector<DocNodeInfo> saved;
        manager->getDocList(saved);
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(int(saved.last().type), c.syncType);

        CefWebView *view = viewIn(&area);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(qortest::waitUntil([&] { return topPicture(view) == 1; }, 20000));
        ASSERT_TRUE(adapter->toNextPage());
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 2; }, 20000));
        EXPECT_EQ(topPicture(view), 2);
        ASSERT_TRUE(adapter->toLastPage());
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 3; }, 20000));
        EXPECT_EQ(topPicture(view), 3);
        const QColor last = DocumentHost::pageColours(c.set).last();
        QRgb shown = 0;
        EXPECT_TRUE(qortest::waitUntil([&] { return near(shown = shownAt(view), last); }, 20000))
            << "the display shows " << qPrintable(QColor(shown).name()) << ", not " << qPrintable(last.name());
        qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                              QStringLiteral("picturesets-teacher-%1").arg(QLatin1String(c.name)));
        ASSERT_TRUE(adapter->toPreviousPage());
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 2; }, 20000));
    }
}

TEST_F(PictureSets, AStudentsPageOfTheAnnouncedKindTurnsWhereTheTeacherSays)
{
    signIn("student", "s1");
    QWidget frame;
    frame.move(0, 0);
    frame.resize(800, 450);
    frame.show();
    for (const SetCase &c : kSets) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SlideAdapter> adapter(StudentDocFactory::create(QStringLiteral("doc-%1").arg(c.name), c.syncType, &frame));
        auto *page = qobject_cast<CefWebPPTAdapterAsync *>(adapter.get());
        ASSERT_NE(page, nullptr) << "a page set opens as an H5 page";
        // A turn that arrives before the page has loaded waits for it.
        ASSERT_TRUE(adapter->openPresentation(urlOf(*host, c)));
        adapter->show();
        adapter->toPage(3, 0);
        ASSERT_TRUE(qortest::waitUntil([&] { return page->loadingState() == CefWebPPTAdapterAsync::LoadingCompleted; }, 30000));
        EXPECT_EQ(adapter->getSyncDocType(), c.syncType);
        CefWebView *view = page->view();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(qortest::waitUntil([&] { return topPicture(view) == 3; }, 20000));
        adapter->toPage(2, 0);
        ASSERT_TRUE(qortest::waitUntil([&] { return topPicture(view) == 2; }, 20000));
        const QColor second = DocumentHost::pageColours(c.set).at(1);
        QRgb shown = 0;
        EXPECT_TRUE(qortest::waitUntil([&] { return near(shown = shownAt(view), second); }, 20000))
            << "the display shows " << qPrintable(QColor(shown).name()) << ", not " << qPrintable(second.name());
        adapter->close();
    }
}

} // namespace
