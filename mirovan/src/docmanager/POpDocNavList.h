#pragma once
// The list of open documents that the floating tool bar shows in its side panel. So far the
// list holds the names the document manager gives it; opening a document from it comes with the
// document views.
#include <QFrame>
#include <QStringList>

class QListWidget;

class POpDocNavList : public QFrame
{
    Q_OBJECT
public:
    explicit POpDocNavList(QWidget *parent = nullptr);

    // Rebuilds the rows from the document manager's open documents.
    void refresh();
    QListWidget *rows() const { return rows_; }

signals:
    // The list hid itself (not when its holder hides it).
    void signal_didHide();

public slots:
    void hideSelf();

private:
    QListWidget *rows_ = nullptr;
};
