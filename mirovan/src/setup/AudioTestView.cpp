/*
 * Stacks the microphone section above the speaker section and passes reloads on to both. The
 * constructor runs both initView() calls, so the sections' inner widgets exist before a show event
 * or reloadSections() can reach initData(), which writes to them.
 */
#include "setup/AudioTestView.h"

#include "setup/MicrophoneTestView.h"
#include "setup/SpeakerTestView.h"

#include <QDebug>
#include <QVBoxLayout>

AudioTestView::AudioTestView(QWidget *parent) : QFrame(parent)
{
    qDebug() << "AudioTestView::AudioTestView";
    m_speaker = new SpeakerTestView(this);
    m_microphone = new MicrophoneTestView(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 30, 40, 30);
    column->setSpacing(0);
    column->addWidget(m_microphone);
    column->addSpacing(53);
    column->addWidget(m_speaker);
    column->addStretch();
    m_microphone->initView();
    m_speaker->initView();
    setObjectName(QStringLiteral("audiotestview"));
}

AudioTestView::~AudioTestView()
{
    qDebug() << "AudioTestView::~AudioTestView";
}

void AudioTestView::reloadSections()
{
    m_microphone->initData();
    m_speaker->initData();
}
