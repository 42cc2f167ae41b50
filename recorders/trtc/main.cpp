// trtcwriter: the recorder program that pushes the host's screen or window through TRTC.
#include "RecorderMain.h"
#include "TrtcRecordAdapter.h"

int main(int argc, char **argv)
{
    recorder::RecorderProgram program;
    program.guardKey = QStringLiteral("TrtcWriter-C9B6BC96-DD50-2080-44FA-012B0F56AFD2");
    program.windowName = QStringLiteral("TrtcRMainWindow");
    program.logFolder = QStringLiteral("/trtcreclog");
    program.logPrefix = QStringLiteral("/trtcr_");
    program.createAdapter = [](QObject *parent) { return new recorder::TrtcRecordAdapter(parent); };
    return recorder::recorderMain(argc, argv, program);
}
