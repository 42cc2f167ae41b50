#pragma once
// Steps of an interaction report (the red packet's "redpk_interaction" and the online test's
// "xz_interaction"); only the boards and the online-test bridges use them.
#include <QString>

namespace InteractionStep {
inline const QString recvStart = QStringLiteral("recv_start");   // a start command was received
inline const QString sendStart = QStringLiteral("send_start");   // the start command was sent
inline const QString sendReport = QStringLiteral("send_report"); // the local answer or grab was sent
inline const QString recvReport = QStringLiteral("recv_report"); // a participant's report was received
inline const QString recvClose = QStringLiteral("recv_close");   // a close command was received
inline const QString sendClose = QStringLiteral("send_close");   // the close command was sent
inline const QString openPage = QStringLiteral("open_page");     // the interaction page was opened
inline const QString webReady = QStringLiteral("web_ready");     // the interaction page reported ready
} // namespace InteractionStep
