#pragma once
// The whiteboard tool bar: square tool buttons (document, select, laser pointer, pen, picture,
// text, smart eraser, undo, redo) through which a user chooses what the mouse does on the shared
// whiteboard. A choice becomes the pen of the class's whiteboard room or a command on the shown
// document's drawing area; options come from pop-out panels. The class board docks one; a screen
// share floats a second one without the picture button.
#include "view/common/FrameBase.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuToolBar.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QString>

class QFileDialog;
class VirovovuButton;
class VirovovuPopFrame;
class VirovovuRoom;

class VirovovuFrame : public FrameBase, public VirovovuToolBar
{
    Q_OBJECT
public:
    explicit VirovovuFrame(QWidget *parent);
    ~VirovovuFrame() override;

    void initLayout();
    // The room the bar works on; without one it is fetched from the current class board.
    void setVirovovuRoom(VirovovuRoom *room);
    VirovovuRoom *virovovuRoom();
    VirovovuContext *currentContext() const { return context_; }

    void reset();
    void setVirovovuColor(QRgb color);
    void setDocEnabled(bool b);
    void setToolsEnabled(bool b);
    void setDocChecked(bool b);
    void setPenChecked(bool b);
    void setButtonEnabled(const QString &name, bool b);

    QString penColorName();
    QString penShapeName();
    QString penWidthName();
    QString textColorName();
    QString textSizeName();
    void setPen(const QString &colorName, const QString &shapeName, const QString &widthName);
    void setText(const QString &colorName, const QString &sizeName);
    void clickButtonByName(const QString &name);
    QString lastButtonName() const { return lastButtonName_; }
    // Called by name from the explore frames, which do not include the whiteboard's views.
    Q_INVOKABLE void selectDoc();
    void setFloating(bool floating);
    bool isFloating() const { return floating_; }
    void setImageButtonAllowed(bool allowed) { pictureAllowed_ = allowed; }
    bool isVertical() const { return vertical_; }
    bool isDrawingMode() const { return drawingMode_; }
    VirovovuButton *button(const QString &name) const;
    VirovovuPopFrame *popFrame(int type) const;

    // The colour of a setting's colour name: red, blue, yellow, green and white by name, black
    // for everything else.
    static QRgb colorFromName(const QString &name);
    // The screen of at most this height gets the smaller buttons.
    static bool isSmallScreenHeight(int height) { return height <= 720; }

    void setVisible(bool visible) override;
    void onImagePasted() override;

signals:
    void signal_setBtnChecked(QString, bool);
    void signal_switchVirovovuMode(bool);

public slots:
    void virovovuContextIdChanged(QString contextid);
    void onInsertImageWithRemoteSource(QString fileUrl);
    void slot_insertImageFromScreenShot(const QString &filePath);
    void enableUserOperate(bool b);
    void enable(bool b);
    void slot_setBtnChecked(QString name, bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void onClickBtn(bool);
    void onClickpopBtn(QString objectname);
    void showPopFrame(VirovovuButton *btn, VirovovuPopFrame *frame);
    void onRoomEnteredTextEdit();
    void onFirstCall();
    void onRecoverCall();
    void onInsertImage();
    void onScanInsertImage();
    void onDeleteSelected();
    void slot_popPenFrameHide();
    void slot_popTextFrameHide();

private:
    void createButtons();
    VirovovuButton *createButton(const QString &objectName, const QString &icon, const QString &disabledIcon);
    QWidget *createSeparator(int length);
    VirovovuPopFrame *ensurePanel(int type);
    void onButtonClicked(VirovovuButton *btn, bool quiet = false);
    void applyButton(VirovovuButton *btn) { onButtonClicked(btn, true); }
    void clickButton(const QString &name);
    void setDocMode(bool doc);
    void rememberLastButton(const QString &name);
    void hidePopFrames();
    void updateButtonIcon(const QString &objectName, const QString &icon, const QString &disabledIcon);
    void checkOnly(const QString &name);
    void fetchRoom();
    VirovovuContext *panelContext();
    void insertInto(VirovovuContext *context, const QString &path, bool upload);
    // Runs a click even while the bar is disabled, then restores the disabled state.
    template <typename Fn>
    void whileEnabled(Fn fn);

    QList<VirovovuButton *> buttons_;
    QFrame *outer_ = nullptr;
    QFrame *inner_ = nullptr;
    VirovovuPopFrame *penPanel_ = nullptr;
    VirovovuPopFrame *textPanel_ = nullptr;
    VirovovuPopFrame *eraserPanel_ = nullptr;
    VirovovuPopFrame *insertPanel_ = nullptr;
    QPointer<VirovovuRoom> room_;
    QPointer<VirovovuContext> context_;
    bool needRecover_ = true;
    bool colorSet_ = false;
    QFileDialog *fileDialog_ = nullptr;
    bool smallScreen_ = false;
    VirovovuButton *lastToolButton_ = nullptr;
    bool dragging_ = false;
    QPoint pressPosition_;
    bool pictureAllowed_ = true;
    bool floating_ = false;
    QString lastButtonName_;
    bool drawingMode_ = false;
    bool docAllowed_ = false;
    bool vertical_ = true;
};
