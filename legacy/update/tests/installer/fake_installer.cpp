// The installer as the updater's tests serve it. Run with "/verysilent" it copies
// $FAKE_INSTALLER_SOURCE over $FAKE_INSTALLER_TARGET and exits 0; $FAKE_INSTALLER_MODE "exit3"
// exits 3 instead and "hang" never ends (until killed). Every start appends its arguments to
// $FAKE_INSTALLER_RECORD. Without "/verysilent" it refuses with exit code 2.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QFile record(qEnvironmentVariable("FAKE_INSTALLER_RECORD"));
    if (record.open(QIODevice::Append))
        record.write((args.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8());
    record.close();
    if (args != QStringList{QStringLiteral("/verysilent")})
        return 2;
    const QString mode = qEnvironmentVariable("FAKE_INSTALLER_MODE");
    if (mode == QLatin1String("exit3"))
        return 3;
    if (mode == QLatin1String("hang")) {
        QThread::sleep(60);
        return 0;
    }
    const QString target = qEnvironmentVariable("FAKE_INSTALLER_TARGET");
    QFile::remove(target);
    if (!QFile::copy(qEnvironmentVariable("FAKE_INSTALLER_SOURCE"), target))
        return 4;
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return 0;
}
