// rizizi-host: one whiteboard user driven by line commands (see RiziziHost.h).
//   rizizi-host --id ID --role teacher|student [--room ROOM] [--host HOST]
// Standard locations are in test mode, under the HOME the test gives each host: the library's
// "rizizi.ini" is read from there.
#include "RiziziHost.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    RiziziHost::Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString key = args.at(i);
        const QString value = args.at(i + 1);
        if (key == QLatin1String("--id")) {
            options.userId = value.toInt();
        } else if (key == QLatin1String("--role")) {
            options.role = value == QLatin1String("teacher") ? Virovovu::RoleTeacher : Virovovu::RoleStudent;
        } else if (key == QLatin1String("--room")) {
            options.roomId = value;
        } else if (key == QLatin1String("--host")) {
            options.serverHost = value;
        } else {
            std::fprintf(stderr, "rizizi-host: unknown argument %s\n", qPrintable(key));
            return 2;
        }
    }
    if (options.userId == 0) {
        std::fprintf(stderr, "rizizi-host: --id is needed\n");
        return 2;
    }
    RiziziHost host(options);
    if (!host.start())
        return 1;
    return app.exec();
}
