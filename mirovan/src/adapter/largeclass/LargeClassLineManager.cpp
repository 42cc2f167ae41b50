/*
 * Holds one process-wide manager that turns a reply text into a list of lines; instance() gives
 * null until createInstance() has run.
 */
#include "adapter/largeclass/LargeClassLineManager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
LargeClassLineManager *manager = nullptr;
}

void LargeClassLineManager::createInstance()
{
    if (!manager)
        manager = new LargeClassLineManager();
}

LargeClassLineManager *LargeClassLineManager::instance()
{
    return manager;
}

void LargeClassLineManager::parseBackupLines(const QString &replyText)
{
    qDebug() << "LargeClassLineManager::parseBackupLines: length" << replyText.size();
    m_replyText = replyText;
    m_lines.clear();
    // A missing key, a wrong type or invalid JSON makes the chain yield an empty array, so the
    // loop adds nothing. The lines of the previous reply are gone by then.
    const QJsonArray list = QJsonDocument::fromJson(replyText.toUtf8()).object().value("new_pull_list").toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        BLine line;
        line.supplier = object.value("supplier").toInt();
        line.lineid = object.value("lineid").toInt();
        line.weight = object.value("weight").toInt();
        line.type = object.value("type").toString();
        line.name = object.value("name").toString();
        line.url = object.value("url").toString();
        m_lines.addLine(line);
    }
}
