// Fuzz target of the protocol's readers: any bytes, fed to the frame splitter in two pieces, give
// frames that are decoded by command id and delivered, or logged and dropped, never a crash or an
// unbounded buffer. Every delivered message writes again and reads back to an equal frame, and
// the bytes are also tried as a stroke package and as a replayed recording.
#include "new_net/MessageFactory.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/RoomMessageService.h"

#include <QCoreApplication>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray written(const net::MessagePtr &msg)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::ReadWrite);
    msg->write(out);
    return bytes;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_protocol";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        qInstallMessageHandler(quiet);
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app)

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    net::RoomMessageService service;
    QObject::connect(&service, &net::RoomMessageService::OnMessageReceived,
                     [](qint32, QSharedPointer<net::Message> msg) {
                         const QByteArray once = written(msg);
                         net::MessagePtr again = net::createVirovovuMessage(msg->commandId());
                         if (!again)
                             return;
                         QDataStream in(once);
                         if (again->read(in) && written(again) != once)
                             std::abort();
                     });
    const int half = bytes.size() / 2;
    net::PackageReader &reader = *service.connection()->packageReader();
    if (reader.onDataReceived(service.connection(), bytes.left(half)))
        reader.onDataReceived(service.connection(), bytes.mid(half));

    QList<BrushDataPtr> records;
    net::readStrokePackage(bytes, &records);
    service.replayMessage(bytes);
    return 0;
}
