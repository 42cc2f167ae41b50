/*
 * Turns filled-in messages into query text through a chain of overrides. Each toQueryString asks
 * its parent class for the query so far and appends its own items, so the chain ends in
 * ReportMsgBase and the most derived items stand last. The text is built from the fields at each
 * call and nothing is cached, so the setters must run first. Values are encoded as they are added,
 * except those held in encoded form, which take the addEncoded path.
 */
#include "report/KeyEventMsg.h"

#include "report/ReportQuery.h"

namespace {

// Counts characters before encoding, so the stored text can be longer: 300 "&" become 900
// characters of "%26".
constexpr int kExtraLimit = 300;

} // namespace

QString KeyEventMsg::toQueryString() const
{
    return queryWithExtra(m_extra);
}

// Lets a subclass swap the extra text without changing the message, while the item keeps its place
// between "opt" and "sdk_type". The argument must be encoded already, as it is added without
// further encoding.
QString KeyEventMsg::queryWithExtra(const QString &encodedExtra) const
{
    ReportQuery own;
    own.add(QStringLiteral("opt"), m_opt)
        .addEncoded(QStringLiteral("extra"), encodedExtra)
        .add(QStringLiteral("sdk_type"), m_sdkType);
    // Left out when empty because ChannelRecvKeyMsg and ChannelKeyMsg add a "subopt" of their own;
    // calling setSubopt on those as well would put the item in twice.
    if (!m_subopt.isEmpty())
        own.add(QStringLiteral("subopt"), m_subopt);
    return ReportQuery::joined(ReportMsgBase::toQueryString(), own);
}

void KeyEventMsg::setExtra(const QString &text)
{
    // The cut comes before the encoding, since cutting afterwards could split an escape such as
    // "%26". An empty text clears the extra, so hasExtra() is false again.
    m_extra = ReportQuery::encode(text.left(kExtraLimit));
}

QString KeyEventRetMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("status"), m_status));
}

QString AVEventMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("code"), m_code));
}

QString AVEventRetMsg::toQueryString() const
{
    return ReportQuery::joined(AVEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("status"), m_status));
}

QString ChannelJoinMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("mode"), m_mode));
}

// Going through ChannelJoinMsg rather than KeyEventMsg keeps the mode in the result: mode 1,
// status 0, duration 120 and connection duration 80 end the query as "mode=1", "status=0",
// "duration=120", "connduration=80".
QString ChannelJoinRetMsg::toQueryString() const
{
    return ReportQuery::joined(ChannelJoinMsg::toQueryString(), ReportQuery()
                                                       .add(QStringLiteral("status"), m_status)
                                                       .add(QStringLiteral("duration"), m_duration)
                                                       .add(QStringLiteral("connduration"), m_connDuration));
}

QString ChannelResendMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery()
                                                    .add(QStringLiteral("count"), m_count)
                                                    .add(QStringLiteral("uccount"), m_ucCount)
                                                    .add(QStringLiteral("cachecount"), m_cacheCount));
}

QString ChannelRecvKeyMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(),
                  ReportQuery().add(QStringLiteral("subopt"), m_msgSubopt).add(QStringLiteral("data"), m_data));
}

// The "subopt" here comes from setMsgSubopt and stands after "sdk_type", not from the inherited
// setSubopt.
QString ChannelKeyMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery()
                                                    .add(QStringLiteral("subopt"), m_msgSubopt)
                                                    .add(QStringLiteral("data"), m_data)
                                                    .add(QStringLiteral("strjson"), m_strJson));
}

QString JoinclassroomMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("in_classroom"), m_inClassroom));
}

QString JoinclassroomRetMsg::toQueryString() const
{
    return ReportQuery::joined(JoinclassroomMsg::toQueryString(), ReportQuery().add(QStringLiteral("status"), m_status));
}

QString ClassOperateRetMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("status"), m_status));
}

QString keyTipmsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery()
                                                    .add(QStringLiteral("app"), m_app)
                                                    .add(QStringLiteral("module"), m_module)
                                                    .add(QStringLiteral("code"), m_code)
                                                    .add(QStringLiteral("status"), m_status));
}

QString mediaTipmsg::toQueryString() const
{
    return ReportQuery::joined(keyTipmsg::toQueryString(), ReportQuery().add(QStringLiteral("origcode"), m_origCode));
}

// Replaces the whole set, including values given earlier with insertEncodedParam, and stores the
// new ones as plain text. Single parameters must therefore be inserted after this call.
void keyTipExtraParamMsg::setParams(const QMap<QString, QString> &params)
{
    m_params.clear();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        insertParam(it.key(), it.value());
}

QString keyTipExtraParamMsg::toQueryString() const
{
    QString query = keyTipmsg::toQueryString();
    // A key occurs once, as inserting it again replaces its value and its encoded flag. The
    // parameters b = "2" and a = "x&y" go out as "a=x%26y", then "b=2".
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        // The key is encoded as the values are: a "&" or "=" in a caller's key must not add items.
        ReportQuery item;
        // Encoding a value a second time would turn its "%20" into "%2520", and the receiver would
        // decode it to "%20" instead of a space.
        if (it->encoded)
            item.addEncoded(ReportQuery::encode(it.key()), it->value);
        else
            item.add(ReportQuery::encode(it.key()), it->value);
        // The separator goes in front of each item, so without parameters the key tip's query
        // stays as it is.
        query += QLatin1Char('&') + item.text();
    }
    return query;
}

// These items follow the caller's named parameters. A parameter that is itself named "opt_mode",
// for example, would appear in addition to the one added here, not replace it.
QString interactionKeymsg::toQueryString() const
{
    return ReportQuery::joined(keyTipExtraParamMsg::toQueryString(), ReportQuery()
                                                            .add(QStringLiteral("opt_mode"), m_optMode)
                                                            .add(QStringLiteral("subopt_id"), m_suboptId)
                                                            .add(QStringLiteral("subopt_data"), m_suboptData)
                                                            .add(QStringLiteral("subopt_error"), m_suboptError));
}

QString commonTipmsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("itype"), m_itype));
}

QString VirovovuAuthMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(),
                  ReportQuery().add(QStringLiteral("ownerid"), m_ownerId).add(QStringLiteral("guestid"), m_guestId));
}

QString VirovovuAuthRetMsg::toQueryString() const
{
    return ReportQuery::joined(VirovovuAuthMsg::toQueryString(), ReportQuery().add(QStringLiteral("status"), m_status));
}

QString VirovovuEnterRoomRetMsg::toQueryString() const
{
    return ReportQuery::joined(KeyEventMsg::toQueryString(), ReportQuery().add(QStringLiteral("status"), m_status));
}

// The default text is passed in rather than stored, so a later setDocId still shows in the next
// query. The two-argument arg() fills both places in one pass, so a "%2" inside the id is not
// taken for a placeholder.
QString OnlineDocMsg::toQueryString() const
{
    // Without an extra text of its own the document names itself. Its id and address go in
    // percent-encoded, not as held: one holding "&" or "=" would add or change items of the query.
    const QString query =
        hasExtra() ? KeyEventMsg::toQueryString()
                   : queryWithExtra(ReportQuery::encode(QStringLiteral("docid-%1,%2").arg(m_docId, QString::number(m_docType))));
    ReportQuery own;
    own.add(QStringLiteral("docid"), m_docId).add(QStringLiteral("doctype"), m_docType);
    // The setter called last decides both the address and this flag; an encoded address must skip
    // add(), which would turn its "%" into "%25".
    if (m_docUrlEncoded)
        own.addEncoded(QStringLiteral("docurl"), m_docUrl);
    else
        own.add(QStringLiteral("docurl"), m_docUrl);
    return ReportQuery::joined(query, own);
}

QString OnlineDocOpenRetMsg::toQueryString() const
{
    return ReportQuery::joined(OnlineDocMsg::toQueryString(),
                  ReportQuery().add(QStringLiteral("duration"), m_duration).add(QStringLiteral("status"), m_status));
}

// The name is held as plain text and encoded here, unlike an address given with setEncodedDocUrl.
QString OnlineDocUploadRetMsg::toQueryString() const
{
    return ReportQuery::joined(OnlineDocMsg::toQueryString(),
                  ReportQuery().add(QStringLiteral("docname"), m_docName).add(QStringLiteral("status"), m_status));
}
