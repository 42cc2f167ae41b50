#pragma once
// One tab of the document tab bar: the document's name running top to bottom, a close button
// at the bottom (shown on hover unless the tab is selected).
#include <QPushButton>

class TabItemWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit TabItemWidget(QWidget *parent = nullptr);

    void setup();
    void setStyleMode(bool selected);
    bool getStyleMode() const { return styleMode_; }
    void setShowCloseButton(bool show);
    void setId(const QString &id) { id_ = id; }
    QString id() const { return id_; }
    void setTitle(const QString &title) { title_ = title; }
    QString title() const { return title_; }
    QPushButton *closeButton() const { return closeButton_; }
    // The title as drawn: elided on the right to 115 pixels in the given font.
    static QString elidedTitle(const QString &title, const QFont &font);

signals:
    void signal_tabClose(QString id);

private slots:
    void closeButtonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPushButton *closeButton_ = nullptr;
    QString id_;
    QString title_;
    bool styleMode_ = false;
    bool hovered_ = false;
};
