// classroom-peer: one classroom user driven by line commands (see ClassroomPeer.h).
//   classroom-peer --role teacher|student --id ID [--name N] [--token T] [--category C]
//                  --im-server URL --chat-page URL [--member-page URL] [--business URL] --folder DIR
//                  [--signalling URL]
#include "ClassroomPeer.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    // The web-page tools' embedded browser shares one GL context; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ClassroomPeer::Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString key = args.at(i);
        const QString value = args.at(i + 1);
        if (key == QLatin1String("--role"))
            options.role = value;
        else if (key == QLatin1String("--id"))
            options.userId = value;
        else if (key == QLatin1String("--name"))
            options.name = value;
        else if (key == QLatin1String("--token"))
            options.token = value;
        else if (key == QLatin1String("--category"))
            options.category = value;
        else if (key == QLatin1String("--im-server"))
            options.imServer = value;
        else if (key == QLatin1String("--chat-page"))
            options.chatPage = value;
        else if (key == QLatin1String("--member-page"))
            options.memberPage = value;
        else if (key == QLatin1String("--business"))
            options.businessServer = value;
        else if (key == QLatin1String("--signalling"))
            options.signalling = value;
        else if (key == QLatin1String("--folder"))
            options.folder = value;
        else {
            QTextStream(stderr) << "classroom-peer: unknown argument " << key << '\n';
            return 2;
        }
    }
    if (options.userId.isEmpty() || options.folder.isEmpty()) {
        QTextStream(stderr) << "classroom-peer: --id and --folder are needed\n";
        return 2;
    }
    ClassroomPeer peer(options);
    if (!peer.start())
        return 1;
    return app.exec();
}
