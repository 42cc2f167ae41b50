#pragma once
// Content-Disposition headers of form-data parts. Names and file names are quoted strings in
// the header, so a quote, backslash or line break in them is percent-encoded (as browsers do)
// and cannot end the header or forge another part.
#include <QByteArray>
#include <QString>

namespace formdata {

QByteArray escapedName(const QString &name);
// form-data; name="<name>"
QByteArray disposition(const QString &name);
// form-data; name="<name>"; filename="<fileName>"
QByteArray fileDisposition(const QString &name, const QString &fileName);

} // namespace formdata
