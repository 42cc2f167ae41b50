#pragma once
// The control channel of a client's test build: with QOR_TEST_CONTROL naming a local socket path
// the client listens there for one command a line and answers each with one line of JSON
// ({"ok":bool,"result":...}). Each test build brings its own commands.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace qortest {

QJsonObject controlAnswer(bool ok, const QJsonValue &result);

// Listens when QOR_TEST_CONTROL is set; `run` answers each command line on the UI thread.
void startControlChannel(std::function<QJsonObject(const QString &line)> run);

} // namespace qortest
