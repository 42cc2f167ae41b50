/*
 * Checks a RenderContext on its own, without a room or a page. The tests cover the values a new
 * context starts with, the signals its setters emit and the way it lets go of registered pixmaps.
 * Signals are recorded by QSignalSpy objects connected before the setters run, so the counts cover
 * just the calls made in the test.
 */
#include "control/RenderContext.h"

#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(RenderContextTest, FreshContextAsksForPageZeroOfNullArea)
{
    RenderContext context(QStringLiteral("doc-1"));
    EXPECT_EQ(context.areaId(), QStringLiteral("doc-1"));
    EXPECT_TRUE(context.shownAreaId().isNull());
    EXPECT_EQ(context.shownPageId(), 0);
    EXPECT_EQ(context.pen(), Pen());
    EXPECT_EQ(context.font().size, 15);
    EXPECT_EQ(context.font().family, QStringLiteral("Microsoft YaHei"));
    EXPECT_EQ(context.offsetY(), 0);
}

TEST(RenderContextTest, SettersAnnounceChanges)
{
    RenderContext context(QStringLiteral("a"));
    QSignalSpy penSpy(&context, &RenderContext::onPenChanged);
    QSignalSpy fontSpy(&context, &RenderContext::onFontChanged);
    QSignalSpy offsetSpy(&context, &RenderContext::signal_offsetChange);

    Pen pen;
    pen.type = PenRect;
    pen.eraserSize = 9;
    context.setPen(pen);
    context.setFont(Font(20, QStringLiteral("DejaVu Sans")));
    context.setOffset(3, 40);

    ASSERT_EQ(penSpy.count(), 1);
    EXPECT_EQ(penSpy.first().first().value<Pen>(), pen);
    ASSERT_EQ(fontSpy.count(), 1);
    EXPECT_EQ(fontSpy.first().first().value<Font>().size, 20);
    ASSERT_EQ(offsetSpy.count(), 1);
    // The second signal argument is the vertical offset: setOffset(3, 40) must give 40 here.
    EXPECT_EQ(offsetSpy.first().at(1).toInt(), 40);
    EXPECT_EQ(context.offsetX(), 3);
    EXPECT_EQ(context.offsetY(), 40);

    context.setShownAreaId(QStringLiteral("a"));
    context.setShownPageId(4);
    EXPECT_EQ(context.shownAreaId(), QStringLiteral("a"));
    EXPECT_EQ(context.shownPageId(), 4);
}

TEST(RenderContextTest, ClearPixmapsBlanksAndForgetsThem)
{
    RenderContext context(QStringLiteral("a"));
    context.clearPixmaps(); // nothing to do

    QPixmap first(4, 4);
    first.fill(Qt::red);
    QPixmap second(2, 2);
    second.fill(Qt::blue);
    // The context holds pointers, so both pixmaps stay the test's own and can still be read after
    // the list is emptied. The second one starts blue, with red at 0, so finding red at 255 proves
    // that its pixels were overwritten.
    context.pixmaps() << &first << &second;
    context.clearPixmaps();
    EXPECT_TRUE(context.pixmaps().isEmpty());
    for (const QPixmap *p : {&first, &second}) {
        const QColor c = p->toImage().pixelColor(1, 1);
        EXPECT_EQ(c.alpha(), 1);
        EXPECT_EQ(c.red(), 255);
    }
}
