#pragma once
// A dock bar button: an icon and its text side by side; hovering shows the hover icon and
// counts as being over the bar.
#include <QString>
#include <QToolButton>

class QLabel;

class SmallClassDockExploreFrameButton : public QToolButton
{
public:
    explicit SmallClassDockExploreFrameButton(QWidget *parent = nullptr);

    void setIcons(const QString &normal, const QString &hover);
    void setButtonText(const QString &text);
    void setButtonChecked(bool checked);

    QLabel *iconLabel() const { return iconLabel_; }
    QLabel *textLabel() const { return textLabel_; }
    bool showsHoverIcon() const { return hoverShown_; }

protected:
    bool event(QEvent *event) override;

private:
    void showIcon(const QString &path, bool scaled);

    QLabel *iconLabel_ = nullptr;
    QLabel *textLabel_ = nullptr;
    QString normalIcon_;
    QString hoverIcon_;
    bool hoverShown_ = false;
};
