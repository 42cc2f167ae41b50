/*
 * Builds a frameless, translucent panel with a close button, an animated wave and a hint text.
 * Volume reports pass through onMicVolumeChanged() to WavePanel::setLevel(), which switches
 * between a still image and a running movie. The movie's own state serves as the memory of what is
 * shown, so repeated reports of the same kind change nothing. Levels are ignored while the wave is
 * not visible, which is why closing has to silence it before hiding.
 */
#include "view/micmutepopupview/MicIndicationView.h"

#include "utils/uisettings/UISettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSilent = QStringLiteral("image: url(':/icon/images/icon_mic_slience');");

} // namespace

WavePanel::WavePanel(QWidget *parent) : QFrame(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    waveLabel = new QLabel(this);
    waveLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    waveLabel->setStyleSheet(kSilent);
    column->addWidget(waveLabel);
    waveMovie = new QMovie(QStringLiteral(":/gif/images/gif_mic_wave.gif"), QByteArray(), this);
    waveLabel->setMovie(waveMovie);
}

bool WavePanel::isWaving() const
{
    // A paused movie counts as not waving.
    return waveMovie->state() == QMovie::Running;
}

// Detaching the movie removes its last frame from the label. The movie belongs to the panel, so it
// survives and can be attached again.
void WavePanel::showSilent()
{
    waveLabel->setMovie(nullptr);
    waveLabel->setStyleSheet(kSilent);
}

void WavePanel::setLevel(int level)
{
    // Also true when only a parent is hidden; the wave is then neither started nor stopped.
    if (!isVisible())
        return;
    if (level > 0) {
        // Of the levels 3, 5, 8 in a row only the first starts the movie; the others leave it
        // running undisturbed.
        if (isWaving())
            return;
        // The still image is cleared so that it does not show together with the movie.
        waveLabel->setStyleSheet(QStringLiteral("image:url('');"));
        waveLabel->setMovie(waveMovie);
        waveMovie->start();
        return;
    }
    // Zero and negative levels both end up here.
    if (!isWaving())
        return;
    waveMovie->stop();
    showSilent();
}

MicIndicationView::MicIndicationView(QWidget *parent) : QFrame(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    // Only close() deletes the panel; closeView() merely hides it, so it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *frame = new QFrame(this);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setStyleSheet(QStringLiteral("background-color:rgba(255, 255, 255, 224);"));
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(10);
    auto *closeRow = new QHBoxLayout;
    auto *close = new QPushButton(frame);
    close->setObjectName(QStringLiteral("micIndicationClose"));
    close->setFixedSize(20, 20);
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    close->setStyleSheet(QStringLiteral("QPushButton {background-color: transparent;border: none;image: "
                                        "url(':/icon/images/%1'); }QPushButton:hover { image: url(':/icon/images/%2');}")
                             .arg(QStringLiteral("icon_close_mic_indication"),
                                  QStringLiteral("icon_close_mic_indication_hover")));
    closeRow->addWidget(close, 0, Qt::AlignRight);
    closeRow->addSpacing(10);
    column->addLayout(closeRow);
    // This stretch and the one after the wave row share the spare height, which keeps the wave
    // centred between them.
    column->addStretch();
    auto *waveRow = new QHBoxLayout;
    m_wave = new WavePanel(frame);
    m_wave->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_wave->setFixedHeight(100);
    // The frame's style sheet has no selector and so applies to its children too; without this the
    // translucent white would be painted a second time behind the wave.
    m_wave->setStyleSheet(QStringLiteral("background-color: transparent;"));
    waveRow->addWidget(m_wave, 0, Qt::AlignVCenter);
    column->addLayout(waveRow);
    column->addStretch();
    auto *hint = new QLabel(UISettings::instance()->getString(QStringLiteral("speakHint"), QString()), frame);
    hint->setObjectName(QStringLiteral("speakHint"));
    hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hint->setStyleSheet(QStringLiteral("background-color: transparent; color: #8e9caa; font-size: 14px;"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    connect(close, &QPushButton::clicked, this, &MicIndicationView::closeView);
}

void MicIndicationView::onMicVolumeChanged(int volumeLevel)
{
    m_wave->setLevel(volumeLevel);
}

void MicIndicationView::closeView()
{
    // Must come before hide(): once hidden, setLevel() returns early and the movie would keep
    // running.
    m_wave->setLevel(0);
    hide();
    emit signal_close();
}
