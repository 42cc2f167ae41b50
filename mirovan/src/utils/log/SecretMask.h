#pragma once
// Keeps secrets out of the log: the values of tokens, passwords and signatures ("token",
// "password", "usign", "sign", "signKey" and names ending in token or password) in JSON, escaped
// JSON, percent-encoded JSON, query strings and "name: value" texts are replaced by "***".
#include <QString>

QString maskSecrets(const QString &text);
