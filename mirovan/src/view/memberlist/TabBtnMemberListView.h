#pragma once
// The member tab of the large-class explore frame's tab bar: a text button with the student
// count and a red dot for raised hands while the tab is not selected.
#include <QFrame>

class QLabel;
class QPushButton;

class TabBtnMemberListView : public QFrame
{
    Q_OBJECT
public:
    explicit TabBtnMemberListView(QWidget *parent = nullptr);

    // Builds the content; once, after construction.
    void setup();
    void setText(const QString &text);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setRedDotVisible(bool visible);

    QPushButton *button() const { return m_button; }
    QLabel *redDot() const { return m_redDot; }

signals:
    void sigMemberlistTabClicked(bool);

private slots:
    void slotButtonClicked(bool);

private:
    int m_unit = 1;
    QPushButton *m_button = nullptr;
    QLabel *m_redDot = nullptr;
    bool m_selected = false;
};
