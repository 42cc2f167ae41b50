#pragma once
// The pages of the step-by-step device test: one page shows the device kind under test in one
// state (being tried, not working, muted, working, all done). A page reads everything it shows
// from its dialog and the dialog's DeviceController when it is built, and moves the test on only
// through the dialog. The dialog deletes a page when it shows the next one.
#include "model/StreamTypes.h"

#include <QFrame>
#include <QSizePolicy>

class DeviceController;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QVBoxLayout;
class StepDeviceTestDialog;

class DeviceTestStateView : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceTestStateView(StepDeviceTestDialog *owner);

    // Builds the widgets; called once, right after construction.
    virtual void setupCoreView() = 0;
    // Locks the device choice while an assistant drives the test.
    virtual void disableDeviceChoice() = 0;
    int deviceType() const { return m_deviceType; }

    // The UI text key of a test result (1 ok, 2 exceptional, 3 changed, 4 not found).
    static QString resultTextKey(int result);
    // Devices of a kind (1 camera, 2 microphone, 3 speaker) and the current one.
    static int deviceCount(DeviceController *devices, int type);
    static QString currentDeviceId(DeviceController *devices, int type);
    // The entries of a solutions file: each ends with "*" and a line break; empty ones dropped.
    static QStringList readSolutions(const QString &path);
    // The solutions file of a kind ("camera", "mic", "speaker") in the UI language.
    static QString solutionsFile(const QString &kind);

protected:
    DeviceController *controller() const;
    static QString text(const char *key);

    StepDeviceTestDialog *owner;
    int m_deviceType = 0;
};

class DeviceTestNormalStateView : public DeviceTestStateView
{
    Q_OBJECT
public:
    using DeviceTestStateView::DeviceTestStateView;

    void setupCoreView() override;
    void disableDeviceChoice() override;
    // Refills the combo box with the kind's devices from the controller, without counting as a
    // choice. One body serves every kind: the kinds differ only in which of the controller's lists
    // is read, which the kind each variant sets decides.
    virtual void reloadOptions();
    // True once, when another device of the kind exists to try.
    virtual bool offerOtherDevice();

    void setOptions(const QStringList &ids, const QStringList &names);
    QString currentOption() const;
    void setCurrentOption(const QString &id);
    void showDeviceChangePopup(const QString &deviceKind);
    QComboBox *comboBox() const { return deviceComboBox; }

signals:
    void signal_optionChanged(QString deviceId);

protected slots:
    void onOptionChanged(int index);

protected:
    // After a device event of the kind: reloads for states 1, 2 and 5 and answers the newly
    // selected id (placeholder as empty) in *current; false when the selection stayed.
    bool followDeviceChange(StreamDeviceWorkingState state, QString *current);
    // The row of the live test below the choice, followed by a stretch.
    QHBoxLayout *addTestRow();
    // An 80 x 80 picture of the style in the row, then 25 px and a column for the question.
    QVBoxLayout *addPictureAndColumn(QHBoxLayout *row, const QString &style);
    // The question "deviceStateQuestionLabel", centred and wrapped.
    QLabel *addQuestion(QBoxLayout *layout, const char *key, QSizePolicy::Policy vertical,
                        Qt::Alignment alignment = Qt::Alignment());

    QVBoxLayout *coreLayout = nullptr;
    QLabel *titleLabel = nullptr;
    QComboBox *deviceComboBox = nullptr;
    bool otherDeviceOffered = false;
};

class DeviceTestExceptionStateView : public DeviceTestStateView
{
    Q_OBJECT
public:
    using DeviceTestStateView::DeviceTestStateView;

    void setupCoreView() override;
    void disableDeviceChoice() override {}
    QListWidget *solutions() const { return solutionList; }

protected:
    // The kind's icon, effect text and solutions; without a device of the kind the page waits
    // for one and hands the test back to the dialog when it comes.
    void setupKind(int type, const char *iconStyle, const char *presentKey, const char *missingKey,
                   const QString &solutionKind);

protected slots:
    // Here rather than in each kind's page: every kind waits for its device in the same way.
    void onDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);

private slots:
    void onHelp() {}

protected:
    QHBoxLayout *coreLayout = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *negativeEffectLabel = nullptr;
    QListWidget *solutionList = nullptr;
    int watchedType = 0;
};

class DeviceTestMutedStateView : public DeviceTestStateView
{
    Q_OBJECT
public:
    using DeviceTestStateView::DeviceTestStateView;
    void setupCoreView() override;
    void disableDeviceChoice() override {}

private slots:
    void unmuteDevice();

private:
    QVBoxLayout *coreLayout = nullptr;
};

class DeviceTestSimpleOkStateView : public DeviceTestStateView
{
    Q_OBJECT
public:
    using DeviceTestStateView::DeviceTestStateView;
    void setupCoreView() override;
    void disableDeviceChoice() override {}

private:
    QVBoxLayout *coreLayout = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *textLabel = nullptr;
};

class DeviceTestFinishedStateView : public DeviceTestStateView
{
    Q_OBJECT
public:
    using DeviceTestStateView::DeviceTestStateView;
    void setupCoreView() override;
    void disableDeviceChoice() override {}

private:
    // Adds one summary row; true when that device needs another test. The row's widgets are made
    // and laid out in one go, so no record of them is kept.
    bool addRow(int type);

    QVBoxLayout *coreLayout = nullptr;
};
