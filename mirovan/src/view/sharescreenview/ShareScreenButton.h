#pragma once
// A label used as a push button on the share bars: an icon and a text side by side, with a look
// (icon and text colour) for normal, hover and pressed, and a selected state that keeps the
// pressed look. A press followed by any mouse move does not click.
#include <QLabel>

class ShareScreenButton : public QLabel
{
    Q_OBJECT
public:
    explicit ShareScreenButton(QWidget *parent);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setImages(const QString &normalIcon, const QString &normalColor, const QString &hoverIcon,
                   const QString &hoverColor, const QString &pressedIcon, const QString &pressedColor);
    void setStyleSheets(const QString &normal, const QString &selected);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The icon path and text colour now shown.
    QString shownIcon() const { return shownIcon_; }
    QString shownColor() const { return shownColor_; }

signals:
    void signal_Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showLook(const QString &icon, const QString &color);

    QLabel *textLabel_;
    QLabel *iconLabel_;
    QString text_;
    QString normalIcon_;
    QString hoverIcon_;
    QString pressedIcon_;
    QString normalColor_;
    QString hoverColor_;
    QString pressedColor_;
    bool selected_ = false;
    QString selectedStyleSheet_;
    QString normalStyleSheet_;
    bool pressed_ = false;
    QString shownIcon_;
    QString shownColor_;
};
