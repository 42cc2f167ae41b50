#pragma once
// The teacher's note board: re-opening the shown document does nothing, and the note page is
// kept in the local store at the end of the class and read back when the document is shown.
#include "modules/note_board/NoteBoardPanel.h"

#include <QByteArray>

class TeacherNoteBoardPanel : public NoteBoardPanel
{
    Q_OBJECT
public:
    explicit TeacherNoteBoardPanel(QWidget *parent);

    // The note document of a class: "note_<class unique id>_<teacher id>_01".
    static QString noteDocId(const QString &classUniqueId, const QString &teacherId);

    void setCurrentDoc(const QString &docId, int pageIndex) override;
    void saveCurrentPage() override;
    void loadCurrentPage() override;

signals:
    void signal_changePageIndex(QString docID, int pageIndex);

private slots:
    void slot_readvirovovudata_finished(QString page_id, QString doc_url, QByteArray data);
};
