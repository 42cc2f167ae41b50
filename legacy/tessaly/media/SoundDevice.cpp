/*
 * Plays and records 16-bit PCM through Qt Multimedia behind the abstract device interfaces.
 * SoundDeviceProvider::current() creates the Qt provider on first use; it looks a device up by
 * name, refuses one that cannot take the fixed format, and wraps it in an output or input object.
 * An output is already started when it is handed out, while an input needs start() before its
 * first read(). Both transfer loops pump the calling thread's Qt events while they wait, so a
 * device is to be used on the thread that opened it.
 */
#include "SoundDevice.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <mutex>

namespace tessaly {

namespace {

// 44100 frames of 2 channels at 2 bytes each make the 176400 bytes of kSoundBytesPerSecond, so a
// change here must be matched in the header's constants.
QAudioFormat pcmFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec("audio/pcm");
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

// A name that matches no present device falls back to the default one. The result can still be
// null when there is no default, which the open methods check.
QAudioDeviceInfo deviceNamed(QAudio::Mode mode, const std::wstring &name)
{
    for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(mode))
        if (info.deviceName().toStdWString() == name)
            return info;
    return mode == QAudio::AudioOutput ? QAudioDeviceInfo::defaultOutputDevice() : QAudioDeviceInfo::defaultInputDevice();
}

// Qt's audio objects live on the worker thread that made them; that thread pumps their events
// while it waits.
class QtOutput : public SoundOutputDevice
{
public:
    // In this form start() returns a QIODevice that m_output owns, so m_io is not deleted here and
    // lives no longer than m_output.
    explicit QtOutput(const QAudioDeviceInfo &info) : m_output(info, pcmFormat()) { m_io = m_output.start(); }
    bool ok() const { return m_io && m_output.error() == QAudio::NoError; }
    bool write(const char *bytes, int count) override
    {
        int done = 0;
        // Each pass adds 10 to the budget whether or not bytes moved, so at most 200 passes are
        // made. A device that takes nothing fails after two seconds or a little more instead of
        // blocking the caller for good.
        for (int waited = 0; done < count && waited < 2000; waited += 10) {
            const int room = m_output.bytesFree();
            if (room > 0) {
                const qint64 written = m_io->write(bytes + done, std::min(room, count - done));
                // -1 is the device's failure, not a count: it ends the playback.
                if (written < 0)
                    return false;
                done += int(written);
            }
            if (done < count) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(10);
            }
        }
        return done == count && m_output.error() == QAudio::NoError;
    }

private:
    QAudioOutput m_output;
    QIODevice *m_io = nullptr;
};

class QtInput : public SoundInputDevice
{
public:
    explicit QtInput(const QAudioDeviceInfo &info) : m_input(info, pcmFormat()) {}
    bool start() override
    {
        m_io = m_input.start();
        return m_io && m_input.error() == QAudio::NoError;
    }
    bool read(char *bytes, int count) override
    {
        int done = 0;
        for (int waited = 0; done < count && waited < 2000; waited += 10) {
            // Fewer bytes than asked, or 0 when nothing has been captured yet, is normal here, so
            // the block is filled piece by piece.
            const qint64 got = m_io->read(bytes + done, count - done);
            // -1 is the device's failure, not a count: it ends the capture.
            if (got < 0)
                return false;
            done += int(got);
            if (done < count) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(10);
            }
        }
        return done == count && m_input.error() == QAudio::NoError;
    }

private:
    QAudioInput m_input;
    QIODevice *m_io = nullptr;
};

class QtProvider : public SoundDeviceProvider
{
public:
    std::vector<std::wstring> outputNames() override { return names(QAudio::AudioOutput); }
    std::vector<std::wstring> inputNames() override { return names(QAudio::AudioInput); }
    std::unique_ptr<SoundOutputDevice> openOutput(const std::wstring &name) override
    {
        const QAudioDeviceInfo info = deviceNamed(QAudio::AudioOutput, name);
        if (info.isNull() || !info.isFormatSupported(pcmFormat()))
            return nullptr;
        auto device = std::make_unique<QtOutput>(info);
        // The output started in its constructor, so a failed start shows here and the device is
        // destroyed. openInput() leaves that test to start().
        return device->ok() ? std::move(device) : nullptr;
    }
    std::unique_ptr<SoundInputDevice> openInput(const std::wstring &name) override
    {
        const QAudioDeviceInfo info = deviceNamed(QAudio::AudioInput, name);
        if (info.isNull() || !info.isFormatSupported(pcmFormat()))
            return nullptr;
        return std::make_unique<QtInput>(info);
    }

private:
    static std::vector<std::wstring> names(QAudio::Mode mode)
    {
        std::vector<std::wstring> out;
        for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(mode))
            out.push_back(info.deviceName().toStdWString());
        return out;
    }
};

std::mutex providerLock;
// Callers hold providerLock, which guards the pointer against replacement during a test or a read.
std::unique_ptr<SoundDeviceProvider> &installed()
{
    static std::unique_ptr<SoundDeviceProvider> provider;
    return provider;
}

} // namespace

SoundDeviceProvider &SoundDeviceProvider::current()
{
    std::lock_guard<std::mutex> lock(providerLock);
    if (!installed())
        installed() = std::make_unique<QtProvider>();
    // The lock covers finding the provider, not using it: install() destroys the previous one, so
    // this reference must not be kept across that call.
    return *installed();
}

void SoundDeviceProvider::install(std::unique_ptr<SoundDeviceProvider> provider)
{
    std::lock_guard<std::mutex> lock(providerLock);
    installed() = std::move(provider);
}

} // namespace tessaly
