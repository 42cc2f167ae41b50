/*
 * Adds nothing to the base session beyond handing it "km".
 */
#include "adapter/qormediaadapter/live/KmStreamSession.h"

KmStreamSession::KmStreamSession() : QorStreamSession(QStringLiteral("km")) {}
