// The legacy updater "update": started by the launcher and the legacy client with
// " url;title;client path;client arguments".
#include "UpdaterMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return update::updaterMain(QApplication::arguments());
}
