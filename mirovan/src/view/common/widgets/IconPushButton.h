#pragma once
// A push button laid out as an icon picture (with its own hover picture) beside a white text.
// The owner calls the setters, then setup() once.
#include <QPushButton>

class QLabel;

class IconPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit IconPushButton(QWidget *parent = nullptr);

    // Resource paths of the icon and of its hover picture.
    void setIcons(const QString &normal, const QString &hover);
    void setIconSize(int width, int height);
    // The value is kept with the text; the layout does not use it.
    void setButtonText(const QString &text, int value);
    int textValue() const { return textValue_; }
    void setIconAfterText();
    void setup();
    // Before setup() there is no label, and nothing happens.
    void setLabelText(const QString &text);

private:
    int scale_ = 1;
    QString normalPicture_;
    QString hoverPicture_;
    int iconWidth_ = 22;
    int iconHeight_ = 22;
    QString text_ = QStringLiteral("set text here");
    int textValue_ = 14;
    bool iconAfterText_ = false;
    QLabel *textLabel_ = nullptr; // child, from setup()
};
