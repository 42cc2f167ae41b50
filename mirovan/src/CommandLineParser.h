#pragma once
// Reads the launch URL that a web page or the launcher starts the client with, and hands the
// application id, user signature, user and class it carries to the client context.
#include <QString>
#include <QStringList>

class CommandLineParser
{
public:
    // The program's argument list, program path first; false ends the start-up.
    bool parse(const QStringList &arguments);
    bool parseCommandLineDirectFromWeb(const QStringList &arguments);
    bool parseInfoFromUrl(const QString &text);

    // The launch URL as it may be logged: the values of its "usign" and "user" items (and of
    // any credential item) left out, secrets inside the other values masked.
    static QString maskedUrlText(const QString &text);
};
