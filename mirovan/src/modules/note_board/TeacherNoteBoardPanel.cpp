/*
 * Adds saving and restoring of the shown page to the shared panel. Opening a document attaches its
 * area and then asks the store for the page; the answer comes back through a signal, and the slot
 * at the end puts it into the area. Both directions use currentPageIndex and currentDocId as the
 * key, so a page is found again only under the same pair.
 */
#include "modules/note_board/TeacherNoteBoardPanel.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "model/ClassEntry.h"
#include "model/serialization/serializationCenter.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDataStream>
#include <QFrame>

TeacherNoteBoardPanel::TeacherNoteBoardPanel(QWidget *parent)
    : NoteBoardPanel(parent)
{
}

QString TeacherNoteBoardPanel::noteDocId(const QString &classUniqueId, const QString &teacherId)
{
    return QStringLiteral("note_%1_%2_%3").arg(classUniqueId, teacherId, QStringLiteral("01"));
}

void TeacherNoteBoardPanel::setCurrentDoc(const QString &docId, int pageIndex)
{
    // Only the id is compared: asking for page 2 of a document shown at page 1 also ends here.
    if (docId == currentDocId)
        return;
    if (!applyDocument(docId, pageIndex))
        return;
    if (attachCurrent(panelWidth))
        loadCurrentPage();
}

void TeacherNoteBoardPanel::saveCurrentPage()
{
    if (!room || !room->isEntered() || !classExists())
        return;
    VirovovuContext *context = room->contextByDocId(currentDocId);
    if (!context || !context->area())
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    context->area()->serializePage(&stream, currentPageIndex);
    serializationCenter::instance()->saveVirovovuData(bytes, QString::number(currentPageIndex), currentDocId);
}

void TeacherNoteBoardPanel::loadCurrentPage()
{
    if (!classExists())
        return;
    serializationCenter *store = serializationCenter::instance();
    // Each load connects the slot again, so the earlier connection has to go first; otherwise one
    // answer would run the slot once for every load made so far.
    disconnect(store, &serializationCenter::signal_read_virovovudata_finished, this,
               &TeacherNoteBoardPanel::slot_readvirovovudata_finished);
    connect(store, &serializationCenter::signal_read_virovovudata_finished, this,
            &TeacherNoteBoardPanel::slot_readvirovovudata_finished);
    store->readVirovovuData(QString::number(currentPageIndex), currentDocId);
}

void TeacherNoteBoardPanel::slot_readvirovovudata_finished(QString, QString doc_url, QByteArray data)
{
    // An answer can arrive after the panel has moved to another document, and must not be written
    // into that one's area.
    if (doc_url != currentDocId || data.size() <= 4)
        return;
    VirovovuContext *context = virovovuContext();
    if (!context || !context->area())
        return;
    const ClientContext *client = ClientContext::instance();
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    const DefaultImSession *session = DefaultImSession::instance();
    const bool show = entry && entry->getStatus() == 2 && session && session->isSessionStarted();
    QDataStream stream(&data, QIODevice::ReadOnly);
    context->area()->unSerializePage(&stream, currentPageIndex, show);
}
