// zegowriter: the recorder program for classes on the ZEGO media service.
#include "RecorderMain.h"
#include "ZegoRecordAdapter.h"

int main(int argc, char **argv)
{
    recorder::RecorderProgram program;
    program.guardKey = QStringLiteral("ZegoWriter-C9B6BC96-DD50-2080-44FA-012B0F56AFD2");
    program.windowName = QStringLiteral("ZegoRMainWindow");
    program.logFolder = QStringLiteral("/zegoreclog");
    program.logPrefix = QStringLiteral("/zegor_");
    program.createAdapter = [](QObject *parent) { return new recorder::ZegoRecordAdapter(parent); };
    return recorder::recorderMain(argc, argv, program);
}
