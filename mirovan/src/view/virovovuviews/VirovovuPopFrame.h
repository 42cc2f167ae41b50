#pragma once
// The floating panel the whiteboard tool bar opens beside a button: pen shapes, widths and
// colours (type 1), text sizes and colours (2), the eraser actions (3) or the insert actions (4).
// It only shows buttons and keeps which one is current; every press goes to the tool bar as the
// button's object name.
#include <QFrame>
#include <QList>
#include <QRgb>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QVBoxLayout;

class VirovovuPopFrame : public QFrame
{
    Q_OBJECT
public:
    enum Type { PenPanel = 1, TextPanel = 2, EraserPanel = 3, InsertPanel = 4 };

    VirovovuPopFrame(int type, QWidget *parent);

    int type() const { return type_; }
    void selectTool(const QString &name);
    // The stored choice of the tool group; unlike the checked button it survives on panels whose
    // actions are not checkable (the eraser's).
    QString currentTool() const { return currentTool_; }
    QString currentCheckedTool() const;
    void selectWidth(const QString &name);
    QString currentWidth() const { return currentWidth_; }
    void selectColorByName(const QString &name);
    void selectColorByValue(QRgb value);
    QString currentColor() const { return currentColor_; }

    // The colour button name of an opaque value, "popWhiteButton" for any value not listed.
    static QString colorNameOfValue(QRgb value);

signals:
    void signal_popBtnClick(const QString &objectname);
    void signal_hide();

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onClickBtn(bool);
    void onClickBtnOther(bool);
    void slot_colorBtnClicked(QAbstractButton *button);

private:
    void buildPenPanel();
    void buildTextPanel();
    void buildEraserPanel();
    void buildInsertPanel();
    QLayout *buildColorRows();
    QHBoxLayout *newRow() const;
    void addToRow(QHBoxLayout *row, QWidget *button) const;
    QLayout *separatorRow();
    QPushButton *createIconButton(const QString &name, const QString &icon, const QString &tipKey, bool isWidth);
    QPushButton *createColorButton(const QString &name, const QString &icon, const QString &tipKey);
    QPushButton *createTextButton(const QString &name, const QString &text, const QString &tipKey);
    QPushButton *newButton(const QString &name, const QString &tipKey);
    void reportChoice(const QString &name) const;

    QList<QPushButton *> toolButtons_;
    QList<QPushButton *> widthButtons_;
    int type_;
    QString currentTool_;
    QString currentWidth_;
    QString currentColor_;
    int panelWidth_ = 0;
    int panelHeight_ = 0;
    int buttonWidth_ = 0;
    int buttonHeight_ = 0;
    QFrame *inner_ = nullptr;
    QButtonGroup *colors_ = nullptr;
};
