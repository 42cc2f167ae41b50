#include "adapter/business/voicerecorder/CAudioPlayerAndRecorder.h"

#include "ClientContext.h"
#include "adapter/business/uploader/BasicFileUploader.h"
#include "adapter/webadapter/WebAdapter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/utility/Utility.h"

#include "logtext/LoggedMessage.h"

#include <QAudioEncoderSettings>
#include <QAudioRecorder>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMediaPlayer>
#include <QUrl>

namespace {

// The recording format: AMR narrow band, one channel at 8000 Hz.
const QString kRecordCodec = QStringLiteral("audio/amr");
// The content type the upload service takes recordings under, whatever their codec.
const QString kUploadContentType = QStringLiteral("audio/x-wav");
// The sound server's microphone, where the back end offers it beside the sound cards' ones.
const QString kSoundServerInput = QStringLiteral("pulseaudio:");

// The back end's own spelling of a name it offers ("audio/AMR" under GStreamer); empty when
// it offers none.
QString offered(const QStringList &names, const QString &wanted)
{
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

} // namespace

CAudioPlayerAndRecorder *CAudioPlayerAndRecorder::instance()
{
    static CAudioPlayerAndRecorder *recorder = new CAudioPlayerAndRecorder();
    return recorder;
}

CAudioPlayerAndRecorder::CAudioPlayerAndRecorder(QObject *parent)
    : QObject(parent)
{
}

CAudioPlayerAndRecorder::~CAudioPlayerAndRecorder() = default;

void CAudioPlayerAndRecorder::setFilePath(const QString &path)
{
    if (m_initialised)
        return;
    m_filePath = path;
    QFile::remove(m_filePath);
    m_initialised = true;
}

void CAudioPlayerAndRecorder::setUserInfo(const QString &userId, const QString &classId)
{
    m_userId = userId;
    m_classId = classId;
}

QString CAudioPlayerAndRecorder::getFilePath() const
{
    return m_initialised ? m_filePath : QString();
}

void CAudioPlayerAndRecorder::deleteRecorder()
{
    if (!m_recorder)
        return;
    if (m_recorder->state() == QMediaRecorder::RecordingState)
        m_recorder->stop();
    m_recorder.reset();
    QFile::remove(m_filePath);
}

bool CAudioPlayerAndRecorder::startRecord()
{
    if (!m_initialised) {
        qWarning() << "CAudioPlayerAndRecorder::startRecord: no file path set";
        return false;
    }
    m_player.reset();
    deleteRecorder();

    auto recorder = std::make_unique<QAudioRecorder>();
    // Without these the back end would fail later or wait for data that never comes.
    if (!recorder->isAvailable()) {
        qWarning() << "CAudioPlayerAndRecorder::startRecord: no audio recording service";
        return false;
    }
    if (recorder->audioInputs().isEmpty()) {
        qWarning() << "CAudioPlayerAndRecorder::startRecord: no microphone";
        return false;
    }
    const QString codec = offered(recorder->supportedAudioCodecs(), kRecordCodec);
    if (codec.isEmpty()) {
        qWarning().noquote() << "CAudioPlayerAndRecorder::startRecord: no encoder for " + kRecordCodec;
        return false;
    }
    if (recorder->audioInputs().contains(kSoundServerInput))
        recorder->setAudioInput(kSoundServerInput);
    QAudioEncoderSettings settings;
    settings.setCodec(codec);
    settings.setChannelCount(1);
    settings.setSampleRate(8000);
    settings.setQuality(QMultimedia::VeryLowQuality);
    settings.setEncodingMode(QMultimedia::ConstantQualityEncoding);
    recorder->setAudioSettings(settings);
    recorder->setOutputLocation(QUrl::fromLocalFile(m_filePath));
    connect(recorder.get(), QOverload<QMediaRecorder::Error>::of(&QMediaRecorder::error), this,
            [this](QMediaRecorder::Error) {
                if (m_recorder)
                    qWarning().noquote() << "CAudioPlayerAndRecorder::startRecord: recording failed: " +
                                                m_recorder->errorString();
            });
    m_recorder = std::move(recorder);
    m_recorder->record();
    if (m_recorder->error() != QMediaRecorder::NoError) {
        qWarning().noquote() << "CAudioPlayerAndRecorder::startRecord: recording failed: " + m_recorder->errorString();
        m_recorder.reset();
        return false;
    }
    return true;
}

qint64 CAudioPlayerAndRecorder::recordedMs() const
{
    return m_recorder ? m_recorder->duration() : 0;
}

void CAudioPlayerAndRecorder::stopRecord()
{
    if (m_initialised && m_recorder)
        m_recorder->stop();
}

void CAudioPlayerAndRecorder::startPlay()
{
    if (!m_initialised)
        return;
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setMedia(QUrl::fromLocalFile(m_filePath));
    m_player->play();
}

void CAudioPlayerAndRecorder::stopPlay()
{
    if (m_initialised && m_player)
        m_player->stop();
}

QString CAudioPlayerAndRecorder::getRecordBase64() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll().toBase64());
}

void CAudioPlayerAndRecorder::startUpload(WebAdapter *adapter, const QString &, const QString &)
{
    stopPlay();
    qDebug().noquote() << "CAudioPlayerAndRecorder::startUpload uid" << loggedMessage(m_userId) << "class id"
                       << loggedMessage(m_classId);
    m_adapter = adapter;
    // The old uploader may be the one whose signal led here: it goes once that has returned, and
    // is cut off first so that its late reply cannot be read as the new upload's.
    if (m_uploader) {
        m_uploader->disconnect(this);
        m_uploader.release()->deleteLater();
    }
    m_uploader = std::make_unique<BasicFileUploader>();
    connect(m_uploader.get(), &BasicFileUploader::openFileFailed, this, &CAudioPlayerAndRecorder::slot_openFileFailed);

    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const QString url = (context ? context->getConfigValue(QStringLiteral("businessServerUrlFor1V1")) : QString()) +
                        QStringLiteral("/teacher/class/mp3/upload");
    const QMap<QString, QString> items = {{QStringLiteral("provider"), QStringLiteral("lesson")},
                                          {QStringLiteral("teacher_id"), user ? user->getId() : m_userId},
                                          {QStringLiteral("lesson_id"), entry ? entry->getId() : m_classId}};
    m_uploader->upload(url, items, kUploadContentType, getFilePath(), QString());
    connect(m_uploader.get(), &BasicFileUploader::uploadProgress, this,
            &CAudioPlayerAndRecorder::slot_upload_uploadProgress);
    connect(m_uploader.get(), &BasicFileUploader::finished, this, &CAudioPlayerAndRecorder::slot_upload_finished);
    connect(m_uploader.get(), &BasicFileUploader::error, this, &CAudioPlayerAndRecorder::slot_upload_error);
}

QString CAudioPlayerAndRecorder::notifyPage(const QString &notify, const QString &body)
{
    const QString script =
        QStringLiteral("window.agent.getMessageFromClient(JSON.stringify({'notify':'%1', 'body':%2}))").arg(notify, body);
    if (m_adapter)
        m_adapter->evaluateJavaScript(script);
    return script;
}

void CAudioPlayerAndRecorder::slot_upload_uploadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    notifyPage(QStringLiteral("uploadProgress"),
               QStringLiteral("{'result':'1','cur':'%1', 'total':'%2'}").arg(bytesReceived).arg(bytesTotal));
}

void CAudioPlayerAndRecorder::slot_upload_finished()
{
    const QString text = m_uploader ? m_uploader->readReplyText() : QString();
    const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue status = reply.value(QStringLiteral("status"));
    const QString statusText =
        status.isDouble() ? QString::number(status.toDouble(), 'g', QLocale::FloatingPointShortest) : status.toString();
    if (statusText != QLatin1String("1")) {
        qWarning().noquote() << "CAudioPlayerAndRecorder::slot_upload_finished - error" << loggedMessage(text);
        notifyPage(QStringLiteral("uploadFailed"), QStringLiteral("{'result':'0'}"));
        return;
    }
    // The address comes from the server: escaped, it cannot end the script's string.
    const QString oss = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("oss")).toVariant().toString();
    const QString script = notifyPage(QStringLiteral("getRawRecordData"),
                                      QStringLiteral("{'result':'1','raw':'%1'}").arg(escapeScriptText(oss)));
    qDebug().noquote() << "CAudioPlayerAndRecorder::slot_upload_finished - ok" << script;
}

void CAudioPlayerAndRecorder::slot_upload_error(QNetworkReply::NetworkError e)
{
    qDebug() << "CAudioPlayerAndRecorder::slot_upload_error -  got an error" << e;
    notifyPage(QStringLiteral("getRawRecordData"), QStringLiteral("{'result':'0'}"));
}

void CAudioPlayerAndRecorder::slot_openFileFailed()
{
    notifyPage(QStringLiteral("openFileFailed"), QStringLiteral("{'result':'0'}"));
    qDebug() << "CAudioPlayerAndRecorder::slot_openFileFailed - error - open local file failed";
}
