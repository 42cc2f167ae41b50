#pragma once
// The native bridge object of the client's own web pages, bound to one browser view; the page
// calls its tagged methods.
#include <QObject>

class CefClientWebAdapter : public QObject
{
    Q_OBJECT
public:
    // The adapter is a child of the view it serves.
    explicit CefClientWebAdapter(QObject *view);

    QObject *view() const { return parent(); }
};
