#pragma once
// The document manager opens one document at a time: a document whose page is still opening
// holds the queue until it ends its pending open.
#include <QObject>
#include <QPointer>
#include <QStringList>

class POpDocNavList;

class MutiDocManager : public QObject
{
    Q_OBJECT
public:
    static MutiDocManager *instance();

    // The document that held the queue is done (opened or failed): the next waiting one opens.
    static void pendingOpenProcessNext();

    // The navigation list of the open documents, made on first use; the tool bar's side panel
    // adopts it.
    POpDocNavList *docNavList();
    QStringList openDocumentNames() const { return openDocumentNames_; }
    void setOpenDocumentNames(const QStringList &names) { openDocumentNames_ = names; }

signals:
    void signal_pendingOpenProcessNext();

private:
    QPointer<POpDocNavList> docNavList_;
    QStringList openDocumentNames_;
};
