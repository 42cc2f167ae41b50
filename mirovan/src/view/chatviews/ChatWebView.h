#pragma once
// The chat page of the class room. The page itself comes with the embedded browser; until then
// the view keeps the scripts it was asked to run on the page, in order.
#include <QStringList>
#include <QWidget>

class ClassEntry;

class ChatWebView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatWebView(QWidget *parent = nullptr);

    // Shows the start or the end of an experience lesson on the page.
    void experienceLessonStatusChanged(const ClassEntry *entry);

    void runJavaScript(const QString &script);
    QStringList executedScripts() const { return m_scripts; }

private:
    QStringList m_scripts;
};
