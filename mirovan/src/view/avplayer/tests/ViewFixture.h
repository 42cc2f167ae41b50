/*
 * Gives the player tests a client context, the English interface texts and fake engines, so a view
 * can be driven without real playback. A test calls scripted() before it opens a view, because
 * engine() reads the current engine through the object scripted() creates. The test then plays the
 * engine's part by hand, reporting duration, loading and position, and the view reacts.
 */
#pragma once
// A client context with the English texts, and player views over scripted engines.
#include "tests/ContextFixture.h"
#include "tests/FakeMediaPlayer.h"
#include "utils/uisettings/UISettings.h"
#include "view/avplayer/AudioPlayerView.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace playertest {

class ViewFixture : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<ScopedEngines> engines;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        UISettings *ui = UISettings::instance();
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->setLanguage("en");
    }
    void TearDown() override
    {
        engines.reset();
        ContextFixture::TearDown();
    }
    void scripted(const QStringList &kinds = {"VLC", "Qt"}) { engines = std::make_unique<ScopedEngines>(kinds); }
    static std::unique_ptr<AudioPlayerView> audioView(bool controllable)
    {
        auto view = std::make_unique<AudioPlayerView>(nullptr, controllable);
        view->setupUi();
        return view;
    }
    FakeMediaPlayer *engine() const { return engines->current(); }
    static QString hintText(QWidget *view) { return view->findChild<QLabel *>("hintLabel")->text(); }
    static bool hintShown(QWidget *view) { return view->findChild<QLabel *>("hintLabel")->parentWidget()->isVisible(); }
    static QPushButton *hintButton(QWidget *view) { return view->findChild<QPushButton *>("hintActionButton"); }
    // Opens and reports the media loaded, with a duration.
    void openLoaded(AVPlayerBaseView &view, const QString &urls, qint64 duration = 300000)
    {
        // A failed ASSERT returns from this helper alone: nothing is reported to the engine then,
        // and the calling test goes on.
        ASSERT_TRUE(view.open(urls));
        engine()->reportDuration(duration);
        emit engine()->signal_loaded();
    }
};

} // namespace playertest
