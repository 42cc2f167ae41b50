// The teacher's set of open documents over a signed-in teacher in class: the queue that a
// failing opening never blocks, the foreground document in the board's area, the commands
// the others receive, closing, the whiteboard index and the list kept across a restart; and
// what the document interface answers for a kind that overrides nothing.
#include "LoopbackPort.h"
#include "TestBoard.h"
#include "DocumentsFixture.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocWhiteboard.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/POpDocNavList.h"
#include "docmanager/StudentDocFactory.h"
#include "docmanager/ThumbnailView.h"
#include "docmanager/image/ImageDocItem.h"
#include "docmanager/media/AVDocItem.h"
#include "docmanager/image/ImageAdapter.h"
#include "docmanager/whiteboard/WhiteBoardAdapter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "model/ClassEntry.h"
#include "model/serialization/serializationCenter.h"
#include "report/reportmanager/ReportManager.h"
#include "utils/utility/Utility.h"

#include "TestHttpServer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class BareKind : public SlideAdapter
{
public:
    BareKind() : SlideAdapter(QStringLiteral("bare"), nullptr) {}
    bool openPresentation(const QString &path) override
    {
        opened = path;
        return true;
    }
    void refresh() override {}
    QString opened;
};

TEST(DocumentInterface, AKindThatOverridesNothingAnswersTheNeutralValues)
{
    BareKind kind;
    EXPECT_TRUE(kind.toFirstPage());
    EXPECT_TRUE(kind.toPreviousPage());
    EXPECT_TRUE(kind.toNextPage());
    EXPECT_TRUE(kind.toLastPage());
    EXPECT_TRUE(kind.toPage(3, 1));
    EXPECT_TRUE(kind.scrollTo(40));
    EXPECT_TRUE(kind.scrollByRate(0.5, 1));
    EXPECT_EQ(kind.getCurrentPageIndex(), 0);
    EXPECT_EQ(kind.getCurrentStepIndex(), 0);
    EXPECT_EQ(kind.getPageCount(), 0);
    EXPECT_EQ(kind.getPagesInfo(), QStringLiteral("[]"));
    EXPECT_TRUE(kind.getSlideType().isEmpty());
    EXPECT_EQ(kind.getScrollRate(), 0.0);
    EXPECT_FALSE(kind.hasSlideApi());
    EXPECT_FALSE(kind.isMediaDoc());
    EXPECT_TRUE(kind.isLoaded());
    EXPECT_EQ(kind.widget(), nullptr);
    EXPECT_EQ(kind.getSyncDocType(), kind.getDocType());
    EXPECT_TRUE(kind.openPresentationWithBackups(QStringLiteral("p"), {QStringLiteral("b1")}));
    EXPECT_EQ(kind.opened, QStringLiteral("p"));
}

TEST(DocumentKinds, TheSetAcceptsOneToFifteen)
{
    EXPECT_FALSE(DocType::isValid(0));
    for (int type = 1; type <= 15; ++type)
        EXPECT_TRUE(DocType::isValid(type)) << type;
    EXPECT_FALSE(DocType::isValid(16));
    const struct
    {
        const char *name;
        DocType::Type kind;
    } names[] = {
        {"deck.PPTX", DocType::PowerPoint},
        {"notes.xyz", DocType::None},
        {"https://h5.example/c/index.html", DocType::H5Courseware},
        {"HTTP://h5.example/c/index.html", DocType::H5Courseware},
        // Only the scheme makes an address a web page; a file whose name begins with it is a file.
        {"httpnotes.ppt", DocType::PowerPoint},
        {"https_banner.png", DocType::Image},
    };
    for (const auto &c : names)
        EXPECT_EQ(DocType::fromFileName(QLatin1String(c.name)), c.kind) << c.name;
}

class DocManagerTest : public doctest::DocumentsFixture<TestBoard>
{
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        teacherWithDocuments();
        sent.clear();
    }

    static MutiDocManager *manager() { return MutiDocManager::instance(); }

    QString picture(const QString &name, const QColor &colour, const QSize &size = QSize(40, 20))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }

    QString junk(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not a picture");
        return path;
    }

    QStringList sentTo(const QString &api) const
    {
        QStringList docIds;
        for (const sessiontest::Sent &item : sent) {
            const QJsonObject message = sessiontest::object(item.message);
            if (message.value(QStringLiteral("api")).toString() == api
                || message.value(QStringLiteral("command")).toString() == api
                || item.message.contains(QStringLiteral("\"") + api + QStringLiteral("\"")))
                docIds << item.message;
        }
        return docIds;
    }

    // A whiteboard page ends its turn from the event loop: wait for the queue to empty.
    static bool settled()
    {
        return qortest::waitUntil([] { return manager()->pendingOpens().isEmpty(); });
    }

    QString foregroundName() const
    {
        DocContainer *front = manager()->currentContainer();
        return front && front->item() ? front->item()->docName() : QString();
    }

    QTemporaryDir dir;
};

// A student's player asks the class's teacher for the state; a class without a teacher id has
// nobody to ask.
TEST_F(DocManagerTest, ASyncRequestGoesToTheTeacherOnlyWhenTheClassNamesOne)
{
    ClassEntry *entry = context()->getCurrentClass();
    ASSERT_NE(entry, nullptr);
    BareKind kind;
    entry->setTeacherId(QString());
    kind.requestSync(QStringLiteral("control"));
    EXPECT_TRUE(sent.isEmpty());

    entry->setTeacherId(QStringLiteral("t1"));
    kind.requestSync(QStringLiteral("control"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().target, QStringLiteral("t1"));
    for (const char *part : {"\"cmd\":\"requestDocSync\"", "\"docID\":\"bare\"", "\"aspects\":\"control\"",
                             "\"from\":\"t1\""})
        EXPECT_TRUE(sent.first().message.contains(QLatin1String(part))) << part << qPrintable(sent.first().message);
}

// The same address of the same class gives the same key with either whiteboard generation (the
// demo's "1" is the old one), so a returning teacher reopens the board his students hold.
TEST_F(DocManagerTest, TheKeyIsTheHashOfAddressAndClass)
{
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("a.png_c1_7"), QCryptographicHash::Md5).toHex());
    for (const char *generation : {"true", "false", "1", ""}) {
        SCOPED_TRACE(generation);
        context()->setConfigValue(QStringLiteral("newVirovovu"), QString::fromLatin1(generation));
        EXPECT_EQ(MutiDocManager::makeDocKey(3, QStringLiteral("a.png")), expected);
        EXPECT_EQ(MutiDocManager::makeDocKey(1, QStringLiteral("a.png")), expected);
        EXPECT_NE(MutiDocManager::makeDocKey(3, QStringLiteral("b.png")), expected);
    }
}

TEST_F(DocManagerTest, OpeningsComeToTheFrontAndAreAnnounced)
{
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    ASSERT_TRUE(manager()->openDoc(red, QStringLiteral("Red")));
    EXPECT_EQ(foregroundName(), red);
    EXPECT_TRUE(manager()->pendingOpens().isEmpty());
    EXPECT_EQ(board.opened, QStringList{red});
    ASSERT_EQ(sentTo(QStringLiteral("openDoc")).size(), 1);
    EXPECT_TRUE(sentTo(QStringLiteral("openDoc")).first().contains(manager()->currentContainer()->docId()));

    // The picture's view is laid alone into the board's document area.
    auto *image = dynamic_cast<ImageAdapter *>(manager()->currentAdapter());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->widget()->parentWidget(), &area);
    EXPECT_EQ(manager()->currentContainer()->item()->title(), QStringLiteral("Red"));

    ASSERT_TRUE(manager()->openDoc(QStringLiteral("3.blank")));
    EXPECT_EQ(foregroundName(), QStringLiteral("3.blank"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(image->widget()->isHidden());
    EXPECT_EQ(area.layout()->count(), 1);
    EXPECT_EQ(manager()->docList().size(), 2);

    // Opening an open address reuses its container and announces it again.
    sent.clear();
    DocContainer *first = manager()->docList().first();
    ASSERT_TRUE(manager()->openDoc(red));
    EXPECT_EQ(manager()->currentContainer(), first);
    EXPECT_EQ(manager()->docList().size(), 2);
    EXPECT_EQ(sentTo(QStringLiteral("openDoc")).size(), 1);
    EXPECT_FALSE(image->widget()->isHidden());
    EXPECT_EQ(manager()->findDoc(first->docId()), first);
    EXPECT_EQ(manager()->findDoc(first->docId().toUpper()), nullptr);
}

// A board destroyed before the manager is reset leaves nothing to open into: the opening is
// refused and leaves the queue, instead of reaching through the dead board.
TEST_F(DocManagerTest, ABoardGoneBeforeResetOpensNothing)
{
    manager()->reset();
    auto *gone = new TestBoard;
    hosts.board = gone;
    manager()->init(hosts);
    delete gone;

    EXPECT_FALSE(manager()->openDoc(picture(QStringLiteral("red.png"), Qt::red)));
    EXPECT_TRUE(manager()->pendingOpens().isEmpty());
    EXPECT_EQ(manager()->currentContainer(), nullptr);
    EXPECT_TRUE(manager()->docList().isEmpty());
}

// A media address of several ";"-joined parts goes out as its first part with the others as the
// only backups; a single part, even with a ";" after it, goes out as it is with its own backups.
TEST_F(DocManagerTest, AMediaAddressOfSeveralPartsIsAnnouncedAsItsFirstWithTheOthersAsBackups)
{
    const struct
    {
        const char *docName;
        const char *address;
        QStringList backups;
    } cases[] = {
        {"http://a.test/v.mp4;http://b.test/v.mp4", "http://a.test/v.mp4", {"http://b.test/v.mp4"}},
        {"http://a.test/v.mp4;", "http://a.test/v.mp4;", {"http://c.test/v.mp4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.docName);
        sent.clear();
        VideoDocItem video(QStringLiteral("v1"), &area, QString::fromLatin1(c.docName));
        video.setBackupUrls({QStringLiteral("http://c.test/v.mp4")});
        video.notifyOpened(QString());
        const QStringList opened = sentTo(QStringLiteral("openDoc"));
        ASSERT_EQ(opened.size(), 1);
        const QJsonObject command = sessiontest::object(opened.first()).value("command").toObject();
        EXPECT_EQ(command.value("docUrl").toString(), QString::fromLatin1(c.address)) << opened.first().toStdString();
        QStringList backups;
        for (const QJsonValue &url : command.value("backupUrls").toArray())
            backups << url.toString();
        EXPECT_EQ(backups, c.backups);
    }
}

// Empty aspects mean both; a page document has no geometry to tell.
TEST_F(DocManagerTest, APageDocumentSynchronisesItsPageForControlAndNothingForGeometry)
{
    ImageDocItem image(QStringLiteral("i1"), &area, picture(QStringLiteral("blue.png"), Qt::blue));
    const struct
    {
        const char *aspects;
        int pageCommands;
    } cases[] = {{"", 1}, {"control", 1}, {"geometry", 0}, {"Control", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.aspects);
        sent.clear();
        image.synchronize(QString::fromLatin1(c.aspects), QStringLiteral("s1"));
        EXPECT_EQ(sentTo(QStringLiteral("gotoDocPage")).size(), c.pageCommands);
        EXPECT_TRUE(sentTo(QStringLiteral("updateDocGeometry")).isEmpty());
    }
}

TEST_F(DocManagerTest, AFailingOpeningLeavesTheQueueAndDropsTheDocument)
{
    const QString green = picture(QStringLiteral("green.png"), Qt::green);
    // An unknown kind, then an undecodable picture: each answers false and holds nothing.
    EXPECT_FALSE(manager()->openDoc(dir.filePath(QStringLiteral("notes.xyz"))));
    EXPECT_TRUE(manager()->pendingOpens().isEmpty());
    EXPECT_FALSE(manager()->openDoc(junk(QStringLiteral("broken.png"))));
    EXPECT_TRUE(manager()->pendingOpens().isEmpty());
    EXPECT_TRUE(manager()->docList().isEmpty());
    EXPECT_EQ(manager()->currentContainer(), nullptr);

    ASSERT_TRUE(manager()->openDoc(green));
    EXPECT_EQ(foregroundName(), green);

    // Without a board nothing opens, and the entry does not stay at the head.
    manager()->reset();
    EXPECT_FALSE(manager()->openDoc(green));
    EXPECT_TRUE(manager()->pendingOpens().isEmpty());
    manager()->init(hosts);
    EXPECT_TRUE(manager()->openDoc(green));
}

TEST_F(DocManagerTest, QueuedOpeningsKeepTheirDataAndAFailureBlocksNothing)
{
    // A whiteboard page holds the head until the event loop runs: the others wait behind it.
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("5.blank")));
    // On a refused loopback port: the video's address is not looked up off this machine.
    const QString video = QStringLiteral("http://127.0.0.1:%1/lesson.mp4").arg(qortest::closedPort());
    ASSERT_TRUE(manager()->openNewDoc(video, QStringLiteral("AI"), QStringLiteral("{\"k\":1}")));
    ASSERT_TRUE(manager()->openDoc(junk(QStringLiteral("broken.png"))));
    ASSERT_TRUE(manager()->openDoc(red));
    const QList<MutiDocManager::PendingDocOpen> queued = manager()->pendingOpens();
    ASSERT_EQ(queued.size(), 4);
    EXPECT_EQ(queued.at(1).type, 9);
    EXPECT_EQ(queued.at(1).data, QStringLiteral("{\"k\":1}"));
    EXPECT_EQ(queued.at(1).title, QStringLiteral("AI"));

    // The AI video (no player in this client) and the broken picture fail; the red one opens.
    ASSERT_TRUE(qortest::waitUntil([&] { return manager()->pendingOpens().isEmpty(); }));
    EXPECT_EQ(foregroundName(), red);
    EXPECT_EQ(manager()->docList().size(), 2);
}

TEST_F(DocManagerTest, ClosingTheFrontDocumentBringsItsNeighbour)
{
    const QString a = picture(QStringLiteral("a.png"), Qt::red);
    const QString b = picture(QStringLiteral("b.png"), Qt::green);
    const QString c = picture(QStringLiteral("c.png"), Qt::blue);
    ASSERT_TRUE(manager()->openDoc(a));
    ASSERT_TRUE(manager()->openDoc(b));
    ASSERT_TRUE(manager()->openDoc(c));
    ASSERT_TRUE(manager()->openDoc(b));
    const QString bKey = manager()->currentContainer()->docId();
    sent.clear();

    manager()->closeDoc(b);
    EXPECT_EQ(foregroundName(), c);
    EXPECT_EQ(manager()->docList().size(), 2);
    EXPECT_EQ(manager()->findDoc(bKey), nullptr);
    bool removed = false;
    for (const sessiontest::Sent &item : sent)
        removed = removed || (item.message.contains(QStringLiteral("removeDoc")) && item.message.contains(bKey));
    EXPECT_TRUE(removed);

    manager()->closeDoc(c);
    EXPECT_EQ(foregroundName(), a);
    QSignalSpy changed(manager(), &MutiDocManager::signal_foregroundChanged);
    manager()->closeDoc(a);
    EXPECT_EQ(manager()->currentContainer(), nullptr);
    EXPECT_TRUE(manager()->docList().isEmpty());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().value<DocContainer *>(), nullptr);
}

TEST_F(DocManagerTest, AWhiteboardPageRaisesTheStartIndex)
{
    serializationCenter *store = serializationCenter::instance();
    store->setWhiteBoardStartIndex(7);
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("3.blank")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(store->whiteboardStartIndex(), 7);
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("default.blank")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(store->whiteboardStartIndex(), 7);
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("12.blank")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(store->whiteboardStartIndex(), 12);
}

// Bringing an open whiteboard page to the front again does not open it again: its page is not
// reset to "0" and no second restore of saved strokes is scheduled.
TEST_F(DocManagerTest, AWhiteboardPageIsOpenedOnce)
{
    serializationCenter *store = serializationCenter::instance();
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("5.blank")));
    ASSERT_TRUE(settled());
    ASSERT_EQ(store->currentPageId(), QStringLiteral("0"));
    store->savePageId(QStringLiteral("5.blank"), QStringLiteral("3"));
    ASSERT_EQ(store->currentPageId(), QStringLiteral("3"));
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("5.blank")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(store->currentPageId(), QStringLiteral("3"));
}

TEST_F(DocManagerTest, TheListOfDocumentsIsSavedInOrder)
{
    const QString a = picture(QStringLiteral("a.png"), Qt::red);
    ASSERT_TRUE(manager()->openDoc(a, QStringLiteral("Picture A")));
    ASSERT_TRUE(manager()->openDoc(QStringLiteral("4.blank")));
    ASSERT_TRUE(settled());
    QVector<DocNodeInfo> nodes;
    manager()->getDocList(nodes);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].url, a);
    EXPECT_EQ(nodes[0].name, QStringLiteral("Picture A"));
    EXPECT_EQ(nodes[0].type, 3u);
    EXPECT_EQ(nodes[1].url, QStringLiteral("4.blank"));
    EXPECT_TRUE(nodes[1].name.isEmpty());
    EXPECT_EQ(nodes[1].type, 4u);
}

// A page document's own title names it from then on, in the lists that show its display name.
TEST_F(DocManagerTest, AWebPageTakesThePagesTitle)
{
    DocContainer *word = manager()->getOrCreateDocContainer(QStringLiteral("http://127.0.0.1:9/doc/word.html"),
                                                            DocType::WordPage, QString());
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->item(), nullptr);
    EXPECT_EQ(word->item()->docType(), 5);
    auto *page = qobject_cast<CefWebPPTAdapter *>(word->adapter());
    ASSERT_NE(page, nullptr);
    QSignalSpy renamed(word->item(), &DocItem::signal_fileNameChanged);
    emit page->signal_onTitleChanged(QStringLiteral("Chapter 3"));
    EXPECT_EQ(word->item()->title(), QStringLiteral("Chapter 3"));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), word->item()->displayName());
}

// The container makes the item of each kind; every H5 page kind is an H5 item whose page
// starts with the slide type of the kind asked for. Pictures and web pictures have no
// meta-object of their own, the whiteboard page has one.
TEST_F(DocManagerTest, EachKindGetsItsItemAndH5PagesReadAsKindFive)
{
    const struct
    {
        int type;
        const char *address;
        int itemType; // -1: no item
        const char *adapterClass; // null: not checked (media items make theirs on opening)
        const char *subType;
    } cases[] = {
        {1, "deck.pptx", 1, nullptr, nullptr},
        {2, "http://127.0.0.1:9/doc/a.pdf.html", 5, "CefWebPPTAdapterAsync", "pdf"},
        {3, "a.png", 3, "SlideAdapter", nullptr},
        {4, "default.blank", 4, "WhiteBoardAdapter", nullptr},
        {5, "http://127.0.0.1:9/h5/index.html", 5, "CefWebPPTAdapterAsync", ""},
        {6, "http://127.0.0.1:9/pic.png", 3, "SlideAdapter", nullptr},
        {7, "http://127.0.0.1:9/v.mp4", 7, nullptr, nullptr},
        {8, "http://127.0.0.1:9/a.mp3", 8, nullptr, nullptr},
        {9, "http://127.0.0.1:9/ai.mp4", 9, nullptr, nullptr},
        {10, "rtmp://127.0.0.1:9/live", -1, nullptr, nullptr},
        {11, "http://127.0.0.1:9/course/index.html", 5, "CefWebPPTAdapterAsync", "icourse"},
        {12, "http://127.0.0.1:9/doc/word.html", 5, "CefWebPPTAdapterAsync", "word"},
        {13, "http://127.0.0.1:9/course2/index.html", 5, "CefWebPPTAdapterAsync", "icourse"},
        {14, "http://127.0.0.1:9/host/page.html", 5, "CefWebPPTAdapterAsync", ""},
        {15, "http://127.0.0.1:9/other", -1, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        DocContainer *container = manager()->getOrCreateDocContainer(QString::fromLatin1(c.address), c.type, QString());
        ASSERT_NE(container, nullptr);
        if (c.itemType < 0) {
            EXPECT_EQ(container->item(), nullptr);
            continue;
        }
        ASSERT_NE(container->item(), nullptr);
        EXPECT_EQ(container->item()->docType(), c.itemType);
        if (c.adapterClass) {
            ASSERT_NE(container->adapter(), nullptr);
            EXPECT_STREQ(container->adapter()->metaObject()->className(), c.adapterClass);
        }
        if (c.subType) {
            auto *page = qobject_cast<CefWebPPTAdapter *>(container->adapter());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->subType(), QString::fromLatin1(c.subType));
        }
    }
}

// A large class that shows the mixed stream as its backup plays no local media: those saved
// audio and video documents are not restored, web ones and every other kind are.
TEST_F(DocManagerTest, ALargeClassOnTheMixedStreamRestoresNoLocalMedia)
{
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    const QString localVideo = dir.filePath(QStringLiteral("v.mp4"));
    const QString localAudio = dir.filePath(QStringLiteral("a.mp3"));
    const QString webVideo = QStringLiteral("http://127.0.0.1:9/v.mp4");
    QVector<DocNodeInfo> saved(4);
    saved[0].url = picture;
    saved[0].name = QStringLiteral("Picture");
    saved[0].type = DocType::Image;
    saved[1].url = localVideo;
    saved[1].type = DocType::Video;
    saved[2].url = webVideo;
    saved[2].type = DocType::Video;
    saved[3].url = localAudio;
    saved[3].type = DocType::Audio;
    const struct
    {
        const char *category;
        const char *backupMixStream;
        QStringList restored;
    } cases[] = {
        {"largeClass", "true", {picture, webVideo}},
        {"largeClass", "false", {picture, localVideo, webVideo, localAudio}},
        {"1vsN", "true", {picture, localVideo, webVideo, localAudio}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.backupMixStream);
        manager()->reset();
        context()->setClassMode(QString::fromLatin1(c.category));
        context()->setConfigValue(QStringLiteral("backupMixStream"), QString::fromLatin1(c.backupMixStream));
        serializationCenter::instance()->setDocsList(saved);
        manager()->init(hosts);
        QStringList restored;
        for (DocContainer *container : manager()->docList())
            restored << container->item()->docName();
        EXPECT_EQ(restored.join(QLatin1Char(' ')).toStdString(), c.restored.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(manager()->currentContainer(), nullptr);
        ASSERT_FALSE(manager()->docList().isEmpty());
        EXPECT_EQ(manager()->docList().first()->item()->title(), QStringLiteral("Picture"));
    }
}

TEST(ImageDocument, APictureShowsWholeUprightAndRescalesFromTheDecodedPicture)
{
    QTemporaryDir dir;
    // A 40 x 20 picture, left half red, stored with an orientation that turns it upright by 90°.
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            source.setPixelColor(x, y, Qt::red);
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QImageWriter writer(path);
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(source));

    QWidget container;
    ImageAdapter adapter(QStringLiteral("img"), &container);
    ASSERT_TRUE(adapter.openPresentation(path));
    EXPECT_EQ(adapter.image().size(), QSize(20, 40)); // upright: turned by its own tag

    auto *label = qobject_cast<QLabel *>(adapter.widget());
    ASSERT_NE(label, nullptr);
    label->resize(200, 200);
    adapter.updateLayout(false);
    EXPECT_EQ(label->pixmap()->size(), QSize(100, 200));
    label->resize(50, 50);
    adapter.updateLayout(false);
    label->resize(400, 100);
    adapter.updateLayout(false);
    EXPECT_EQ(label->pixmap()->size(), QSize(50, 100)); // from the picture, not the last pixmap

    ImageAdapter broken(QStringLiteral("bad"), &container);
    QSignalSpy failure(&broken, &SlideAdapter::signal_exception);
    EXPECT_FALSE(broken.openPresentation(dir.filePath(QStringLiteral("absent.png"))));
    ASSERT_EQ(failure.size(), 1);
    EXPECT_EQ(failure.first().at(0).toInt(), 5);
    EXPECT_EQ(failure.first().at(3).toString(), QStringLiteral("check if put valid image format"));
}

} // namespace

namespace {

TEST(StudentDocuments, StudentsOpenWhiteboardsAndPagesButNoDecksOrPictures)
{
    QWidget container;
    // Media kinds get follower players (the media documents' tests). The page kinds a teacher
    // announces as courseware (PDF, interactive course, Word, image-host pages) open nothing.
    for (int type : {0, 1, 2, 3, 10, 11, 12, 14, 15, 16}) {
        std::unique_ptr<SlideAdapter> adapter(StudentDocFactory::create(QStringLiteral("d"), type, &container));
        EXPECT_EQ(adapter, nullptr) << type;
    }
    std::unique_ptr<SlideAdapter> board(StudentDocFactory::create(QStringLiteral("d"), 4, &container));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getDocType(), 4);
    ASSERT_NE(board->widget(), nullptr);
    // Without the setting "whiteboardBackground" the page is white.
    EXPECT_EQ(board->widget()->styleSheet(), QStringLiteral("background:white;"));
    EXPECT_TRUE(board->openPresentation(QStringLiteral("default.blank")));
}

TEST_F(DocManagerTest, EachUsersFirstAudioIsReportedOncePerClass)
{
    QStringList reports;
    QObject receiver;
    QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
                     // The event text is encoded once more inside the address.
                     [&reports](const QString &url, bool) {
                         reports << QUrl::fromPercentEncoding(QUrl::fromPercentEncoding(url.toUtf8()).toUtf8());
                     },
                     Qt::DirectConnection);
    audioArrivedUsers().clear();
    markUserAudioArrived(audioArrivedUsers(), QStringLiteral("42"));
    markUserAudioArrived(audioArrivedUsers(), QStringLiteral("42"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !reports.filter(QStringLiteral("user-audio-come:42")).isEmpty(); }));
    // A later report of another user marks the end of what the two calls sent.
    markUserAudioArrived(audioArrivedUsers(), QStringLiteral("43"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !reports.filter(QStringLiteral("user-audio-come:43")).isEmpty(); }));
    const QStringList first = reports.filter(QStringLiteral("user-audio-come:42"));
    EXPECT_EQ(first.size(), 1);
    EXPECT_TRUE(first.first().contains(QStringLiteral("1007"))) << qPrintable(first.first());
    // A new class starts with an empty record.
    audioArrivedUsers().clear();
    EXPECT_FALSE(audioArrivedUsers().contains(QStringLiteral("42")));
    markUserAudioArrived(audioArrivedUsers(), QStringLiteral("42"));
    EXPECT_TRUE(audioArrivedUsers().contains(QStringLiteral("42")));
}

TEST_F(DocManagerTest, TheNavigationListShowsTheDocumentsOnlyWhileOneIsInFront)
{
    POpDocNavList *list = manager()->docNavList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("docNavList"));
    // A restored list has documents but none in front: no rows.
    DocNodeInfo saved;
    saved.url = picture(QStringLiteral("a.png"), Qt::red);
    saved.name = QStringLiteral("A");
    saved.type = 3;
    serializationCenter::instance()->setDocsList({saved});
    manager()->reset();
    manager()->init(hosts);
    ASSERT_EQ(manager()->docList().size(), 1);
    list = manager()->docNavList();
    list->refresh();
    EXPECT_EQ(list->rows()->count(), 0);
}

TEST_F(DocManagerTest, TheNavigationListNumbersItsRowsOpensOnClickAndClosesAllButTheFirst)
{
    const QString first = picture(QStringLiteral("first.png"), Qt::red);
    const QString second = picture(QStringLiteral("second.png"), Qt::green);
    const QString third = picture(QStringLiteral("third.png"), Qt::blue);
    for (const QString &path : {first, second, third})
        ASSERT_TRUE(manager()->openDoc(path));
    ASSERT_TRUE(settled());
    POpDocNavList *list = manager()->docNavList();
    list->resize(200, 600);
    list->show();
    list->refresh();
    QListWidget *rows = list->rows();
    ASSERT_EQ(rows->count(), 3);
    EXPECT_EQ(rows->currentRow(), 2);
    const auto view = [rows](int row) { return qobject_cast<ThumbnailView *>(rows->itemWidget(rows->item(row))); };
    EXPECT_EQ(view(0)->nameLabel()->text(), QStringLiteral("1.first.png"));
    EXPECT_EQ(view(1)->nameLabel()->text(), QStringLiteral("2.second.png"));
    EXPECT_EQ(view(2)->nameLabel()->text(), QStringLiteral("3.third.png"));
    for (int row = 0; row < 3; ++row) {
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view(row)->picture(), &move);
        EXPECT_EQ(!view(row)->closeButton()->isHidden(), row != 0) << row;
    }
    // Leaving the name keeps the close button only with the cursor strictly inside the picture.
    const struct
    {
        QPoint at; // in the picture
        bool shown;
    } leaves[] = {{QPoint(10, 10), true}, {QPoint(0, 0), false}, {QPoint(159, 89), false}};
    for (const auto &leave : leaves) {
        SCOPED_TRACE(leave.at.x());
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view(1)->picture(), &move);
        ASSERT_FALSE(view(1)->closeButton()->isHidden());
        QCursor::setPos(view(1)->picture()->mapToGlobal(leave.at));
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(view(1)->nameLabel(), &left);
        EXPECT_EQ(!view(1)->closeButton()->isHidden(), leave.shown);
    }
    // A renamed document's row shows the new name without its number.
    manager()->docList().at(1)->item()->setTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(view(1)->nameLabel()->text(), QStringLiteral("Renamed"));

    // Closing the second row while the third is in front keeps the third in front.
    list->rows()->setCurrentRow(2);
    rows->scrollToItem(rows->item(1));
    QCursor::setPos(rows->viewport()->mapToGlobal(rows->visualItemRect(rows->item(1)).center()));
    view(1)->closeButton()->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(manager()->docList().size(), 2);
    EXPECT_EQ(foregroundName(), third);
    EXPECT_EQ(rows->count(), 2);

    // A click brings the first document to the front and hides the list.
    rows->setCurrentRow(0);
    emit rows->itemClicked(rows->item(0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(foregroundName(), first);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(DocManagerTest, AWebPictureLoadsOverHttpOnlyAndStudentsOpenItToo)
{
    qortest::TestHttpServer host;
    ASSERT_TRUE(host.start());
    QImage image(QSize(20, 10), QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    host.route(QStringLiteral("/pic.png"), qortest::TestHttpServer::Response::ok(png, "image/png"));
    DocContainer *container = manager()->getOrCreateDocContainer(host.url("/pic.png"), DocType::WebImage, QString());
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->item(), nullptr);
    EXPECT_EQ(container->item()->docType(), 3) << "recorded as a picture";
    ASSERT_TRUE(manager()->openDoc(host.url("/pic.png")));
    EXPECT_EQ(container->adapter()->getDocType(), 6);
    EXPECT_TRUE(qortest::waitUntil([&] { return host.requestCount("/pic.png") == 1; }, 20000));

    QWidget frame;
    std::unique_ptr<SlideAdapter> student(StudentDocFactory::create(QStringLiteral("w"), 6, &frame));
    ASSERT_NE(student, nullptr);
    EXPECT_NE(student->widget(), nullptr);
    EXPECT_FALSE(student->openPresentation(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(student->openPresentation(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(student->openPresentation(host.url("/pic.png")));
}

TEST_F(DocManagerTest, TheListSaysItHidItselfOnlyWhenItWasShown)
{
    POpDocNavList *list = manager()->docNavList();
    QSignalSpy didHide(list, &POpDocNavList::signal_didHide);
    list->hide();
    EXPECT_EQ(didHide.count(), 0);
    list->show();
    list->hide();
    EXPECT_EQ(didHide.count(), 1);
    // Opening a document hides a shown list.
    list->show();
    ASSERT_TRUE(manager()->openDoc(picture(QStringLiteral("one.png"), Qt::red)));
    EXPECT_EQ(didHide.count(), 2);
}

// The whiteboard panel as the thumbnail sees it: a blue stroke at a point of its own.
class StrokePanel : public QWidget, public DocWhiteboard
{
public:
    void setCurrentDoc(const QString &, int) override {}
    void removeVirovovuWithDocId(const QString &) override {}
    QSharedPointer<VirovovuRoom> virovovuRoom() const override { return {}; }
    QWidget *panelWidget() override { return this; }
    QRect drawAreaRect() const override { return drawArea; }

    QRect drawArea;
    QRect stroke;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(stroke, Qt::blue);
    }
};

class DocThumbnailTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        panel.resize(area.size());
        panel.show();
        hosts.whiteBoardPanel = &panel;
        manager()->init(hosts);
    }

    StrokePanel panel;
};

// A picture's thumbnail shows the whiteboard's strokes over it: the panel's page rectangle less
// its left 45 pixels is laid over the document's top-left corner.
TEST_F(DocThumbnailTest, TheStrokesOfTheWhiteboardLieOverTheDocument)
{
    ASSERT_EQ(area.size(), QSize(640, 360));
    ASSERT_TRUE(manager()->openDoc(picture(QStringLiteral("red.png"), Qt::red, QSize(640, 360))));
    DocContainer *front = manager()->currentContainer();
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->container(), &area);
    // 0.25 of the container: the stroke's (10..50, 100..140) becomes (2..12, 25..35).
    panel.drawArea = QRect(45, 0, 595, 360);
    panel.stroke = QRect(100, 100, 40, 40);
    front->updateThumbnail();
    const QImage shot = front->thumbnail().toImage();
    ASSERT_EQ(shot.size(), QSize(160, 90));
    EXPECT_EQ(QColor(shot.pixel(7, 30)), QColor(Qt::blue));
    EXPECT_NE(QColor(shot.pixel(30, 30)), QColor(Qt::blue));
    EXPECT_NE(QColor(shot.pixel(120, 60)), QColor(Qt::blue));
}

TEST(DocumentKindIcons, ByTypeAndForDecksAndPagesBySyncType)
{
    struct Case
    {
        int type, sync;
        bool english;
        const char *icon;
    };
    const Case cases[] = {
        {1, 0, false, "doc_item_ppt"},  {5, 2, false, "doc_item_pdf"},        {5, 12, false, "doc_item_word"},
        {5, 11, false, "doc_item_icourse"}, {5, 14, true, "doc_item_icourse"}, {5, 5, false, "doc_item_ppt"},
        {3, 0, true, "doc_item_img"},   {4, 0, false, "doc_item_board"},      {4, 0, true, "doc_item_board_en"},
        {7, 0, true, "doc_item_video_en"}, {8, 0, false, "doc_item_audio"},   {10, 0, true, "doc_item_rtmp_en"},
    };
    for (const Case &c : cases) {
        const QString icon = ThumbnailView::kindIcon(c.type, c.sync, c.english);
        EXPECT_EQ(icon, QStringLiteral(":/icon/images/%1.png").arg(QLatin1String(c.icon))) << c.type << " " << c.sync;
        EXPECT_FALSE(QPixmap(icon).isNull()) << qPrintable(icon);
    }
    EXPECT_TRUE(ThumbnailView::kindIcon(6, 0, false).isEmpty());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/icon/images/class_mangaer_video_playing.png")).isNull());
}

} // namespace
