#pragma once
// Start-up check that the names of the client's own service hosts resolve. When they do not
// while well-known public sites do, the computer's name server is the suspect: the user is
// offered to switch the network interface's name server to a public resolver, which a command
// configured for this machine does. Lookups have a time limit, so the check never hangs.
#include <QList>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QObject>
#include <QString>
#include <functional>

class QHostAddress;

class zDnsSaviour : public QObject
{
    Q_OBJECT
public:
    enum CHECK_HOST_RET {
        CHECK_HOST_OK = 0,           // every own host name resolved
        CHECK_HOST_NO_NETWORK = 1,   // an own name failed and no probe host resolved
        CHECK_HOST_OWN_FAILED = 2,   // an own name failed while a probe host resolved
    };

    // Shows a warning with the buttons and gives the answer. By default Qt's standard warning
    // box; where no one can answer (the offscreen platform of tests and CI) nothing is shown,
    // the text is logged and the answer is NoButton.
    using WarningBox = std::function<QMessageBox::StandardButton(
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)>;

    // A network interface as far as the choice of the interface to switch needs it.
    struct InterfaceFacts
    {
        struct Address
        {
            QString broadcast;
            QString netmask;
            QString ip;
        };
        QString hardwareAddress;
        QString humanReadableName;
        QString name;
        bool valid = false;
        QNetworkInterface::InterfaceFlags flags;
        QList<Address> addresses;
    };
    using InterfaceLister = std::function<QList<InterfaceFacts>()>;

    // The process's one instance, created on first use and never deleted.
    static zDnsSaviour *instance();
    // Tests make their own instances.
    zDnsSaviour();

    // True when the own host names resolve, at once or after the switch.
    bool checkAndRescue();
    CHECK_HOST_RET _checkHosts();
    // The interface to switch, empty when none qualifies; kept once found.
    QString _getCurrentNetworkInterfaceName();
    // Runs the switch command and waits for it: 0 when it succeeded, 1 when no interface
    // qualifies, no command is configured, or the command failed.
    int _setStaticDnsServer();

    void setWarningBox(WarningBox box) { warningBox = std::move(box); }
    void setInterfaceLister(InterfaceLister lister) { interfaceLister = std::move(lister); }
    static QList<InterfaceFacts> systemInterfaces();

private:
    QList<QHostAddress> lookup(const QString &host) const;
    // Whether every name resolves; stops at the first that does not.
    bool resolvesAll(const QStringList &hosts) const;
    // Whether some name resolves; stops at the first that does.
    bool resolvesAny(const QStringList &hosts) const;

    bool resolved = false;
    QString interfaceName;
    WarningBox warningBox;
    InterfaceLister interfaceLister;
};
