/*
 * Writes the common fields as one query string through a single chain of add calls, whose order is
 * the order of the items in the beacon. A field that was never set still gets its key, so the set
 * of keys stays the same for every message.
 */
#include "report/ReportMsgBase.h"

#include "report/ReportQuery.h"

QString ReportMsgBase::toQueryString() const
{
    // The type follows the sign of the number: 7 gives "1", -7 gives "2" and 0 gives "0". With 0,
    // instid carries m_instIdText instead of a number.
    const QString instIdType =
        m_instId == 0 ? QStringLiteral("0") : (m_instId < 0 ? QStringLiteral("2") : QStringLiteral("1"));
    // Values are percent-encoded (ReportQuery::add): a "&" or "#" in a user's name must not add or cut items.
    ReportQuery query;
    query.add(QStringLiteral("id"), m_id)
        .add(QStringLiteral("time"), m_time)
        .add(QStringLiteral("guid"), m_guid)
        .add(QStringLiteral("uid"), m_uid)
        .add(QStringLiteral("os"), m_os)
        .add(QStringLiteral("instid"), m_instId == 0 ? m_instIdText : QString::number(m_instId))
        .add(QStringLiteral("utype"), m_utype)
        .add(QStringLiteral("cv"), m_cv)
        .add(QStringLiteral("platform"), m_platform)
        .add(QStringLiteral("framework"), QStringLiteral("0"))
        .add(QStringLiteral("uname"), m_uname)
        .add(QStringLiteral("uphone"), m_uphone)
        .add(QStringLiteral("osv"), m_osv)
        .add(QStringLiteral("uemail"), m_uemail)
        .add(QStringLiteral("instid_type"), instIdType)
        .add(QStringLiteral("category"), m_category)
        .add(QStringLiteral("course_id"), m_courseId)
        .add(QStringLiteral("lid"), m_lid)
        .add(QStringLiteral("lessonType"), m_lessonType)
        .add(QStringLiteral("lesson_state"), m_lessonState);
    return query.text();
}
