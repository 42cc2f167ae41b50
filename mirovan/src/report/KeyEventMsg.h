#pragma once
// The key-event family of report messages: an event name, a sub-event, a free text and the
// media service name after the common query, and each subclass's own items after its parent's.
// The classes hold data only; the report functions fill them and hand them to ReportManager.
#include "report/ReportMsgBase.h"

#include <QMap>
#include <QString>

class KeyEventMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setOpt(const QString &opt) { m_opt = opt; }
    void setSubopt(const QString &subopt) { m_subopt = subopt; }
    // Keeps the percent-encoding of the first 300 characters; it goes out as it is stored.
    void setExtra(const QString &text);
    bool hasExtra() const { return !m_extra.isEmpty(); }
    void setSdkType(const QString &sdkType) { m_sdkType = sdkType; }

protected:
    // The query with the given (encoded) extra text in place of the stored one.
    QString queryWithExtra(const QString &encodedExtra) const;

private:
    QString m_opt;
    QString m_subopt;
    QString m_extra;
    QString m_sdkType;
};

class KeyEventRetMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }

private:
    int m_status = 0;
};

class AVEventMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setCode(const QString &code) { m_code = code; }

private:
    QString m_code;
};

class AVEventRetMsg : public AVEventMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }

private:
    int m_status = 0;
};

class ChannelJoinMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setMode(int mode) { m_mode = mode; }

private:
    int m_mode = 1;
};

class ChannelJoinRetMsg : public ChannelJoinMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }
    void setDuration(int duration) { m_duration = duration; }
    void setConnDuration(int connDuration) { m_connDuration = connDuration; }

private:
    int m_status = 0;
    int m_duration = 0;
    int m_connDuration = 0;
};

class ChannelResendMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setCount(int count) { m_count = count; }
    void setUcCount(int ucCount) { m_ucCount = ucCount; }
    void setCacheCount(int cacheCount) { m_cacheCount = cacheCount; }

private:
    int m_count = 0;
    int m_ucCount = 0;
    int m_cacheCount = 0;
};

// A received key signalling message; its "subopt" item is msgSubopt (the inherited one stays
// empty), so the query holds one.
class ChannelRecvKeyMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setMsgSubopt(const QString &msgSubopt) { m_msgSubopt = msgSubopt; }
    void setData(const QString &data) { m_data = data; }

private:
    QString m_msgSubopt;
    QString m_data;
};

class ChannelKeyMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setMsgSubopt(const QString &msgSubopt) { m_msgSubopt = msgSubopt; }
    void setData(const QString &data) { m_data = data; }
    void setStrJson(const QString &strJson) { m_strJson = strJson; }

private:
    QString m_msgSubopt;
    QString m_data;
    QString m_strJson;
};

class JoinclassroomMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setInClassroom(const QString &inClassroom) { m_inClassroom = inClassroom; }

private:
    QString m_inClassroom;
};

// The same items as the join; only its opt tells it apart.
class LeaveclassroomMsg : public JoinclassroomMsg
{
};

class JoinclassroomRetMsg : public JoinclassroomMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }

private:
    int m_status = 0;
};

class ClassOperateRetMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }

private:
    int m_status = 0;
};

class keyTipmsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setApp(const QString &app) { m_app = app; }
    void setModule(const QString &module) { m_module = module; }
    void setCode(const QString &code) { m_code = code; }
    void setStatus(int status) { m_status = status; }

private:
    QString m_app = QStringLiteral("window_client");
    QString m_module;
    QString m_code;
    int m_status = 0;
};

class mediaTipmsg : public keyTipmsg
{
public:
    QString toQueryString() const override;
    void setOrigCode(const QString &origCode) { m_origCode = origCode; }

private:
    QString m_origCode;
};

// Named parameters as query items in ascending key order. A value given with
// insertEncodedParam is percent-encoded already and goes out unchanged.
class keyTipExtraParamMsg : public keyTipmsg
{
public:
    QString toQueryString() const override;
    void insertParam(const QString &key, const QString &value) { m_params.insert(key, {value, false}); }
    void insertEncodedParam(const QString &key, const QString &value) { m_params.insert(key, {value, true}); }
    void setParams(const QMap<QString, QString> &params);

private:
    struct Param
    {
        QString value;
        bool encoded = false;
    };
    QMap<QString, Param> m_params;
};

class interactionKeymsg : public keyTipExtraParamMsg
{
public:
    QString toQueryString() const override;
    void setOptMode(int optMode) { m_optMode = QString::number(optMode); }
    void setSuboptId(const QString &suboptId) { m_suboptId = suboptId; }
    void setSuboptData(const QString &suboptData) { m_suboptData = suboptData; }
    void setSuboptError(const QString &suboptError) { m_suboptError = suboptError; }

private:
    QString m_optMode = QStringLiteral("0");
    QString m_suboptId;
    QString m_suboptData;
    QString m_suboptError;
};

class commonTipmsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setItype(const QString &itype) { m_itype = itype; }

private:
    QString m_itype = QStringLiteral("info");
};

// Whiteboard authorisation: the owner (the current user) and the guest it concerns.
class VirovovuAuthMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setOwnerId(const QString &ownerId) { m_ownerId = ownerId; }
    void setGuestId(const QString &guestId) { m_guestId = guestId; }

private:
    QString m_ownerId;
    QString m_guestId;
};

class VirovovuAuthRetMsg : public VirovovuAuthMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }

private:
    int m_status = 0;
};

class VirovovuEnterRoomRetMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setStatus(int status) { m_status = status; }

private:
    int m_status = 0;
};

// Online documents: the document's id, type and address. An address that its producer
// converted to GB2312 and percent-encoded is given with setEncodedDocUrl.
class OnlineDocMsg : public KeyEventMsg
{
public:
    QString toQueryString() const override;
    void setDocId(const QString &docId) { m_docId = docId; }
    void setDocType(int docType) { m_docType = docType; }
    void setDocUrl(const QString &docUrl) { m_docUrl = docUrl; m_docUrlEncoded = false; }
    void setEncodedDocUrl(const QString &docUrl) { m_docUrl = docUrl; m_docUrlEncoded = true; }

private:
    QString m_docId;
    int m_docType = 0;
    QString m_docUrl;
    bool m_docUrlEncoded = false;
};

class OnlineDocOpenRetMsg : public OnlineDocMsg
{
public:
    QString toQueryString() const override;
    void setDuration(int duration) { m_duration = duration; }
    void setStatus(int status) { m_status = status; }

private:
    int m_duration = 0;
    int m_status = 0;
};

class OnlineDocUploadRetMsg : public OnlineDocMsg
{
public:
    QString toQueryString() const override;
    void setDocName(const QString &docName) { m_docName = docName; }
    void setStatus(int status) { m_status = status; }

private:
    QString m_docName;
    int m_status = 0;
};
