#pragma once
// The seat strip of a class. So far the calls the classroom page makes: layout set-up, the
// member list, reset and the display modes; the seats themselves come with the seat containers.
#include <QFrame>
#include <QList>

class User;

class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ActorsPreviewFrame(QWidget *parent = nullptr);

    virtual void initLayout();
    virtual void setStudents(const QList<User *> &users);
    QList<User *> students() const { return students_; }
    virtual void reset();
    virtual void showFullScreen();
    virtual void showNormal();

private:
    QList<User *> students_;
};
