#pragma once
// The device chooser of the native device test: a caption with a warning line above a combo box
// of devices (name shown, id as item data). It reports the user's choice as a device id.
#include <QWidget>

class QComboBox;
class QLabel;

class DeviceSelectWidget : public QWidget
{
    Q_OBJECT
public:
    DeviceSelectWidget(QWidget *parent, const QString &captionKey);

    void setOptions(const QStringList &ids, const QStringList &names);
    void setCurrentOption(const QString &id);
    QString currentOption() const;
    // Muted or disabled devices cannot be changed and show their warning.
    void setDeviceState(bool muted, bool enabled);
    void showError(const QString &text);
    QComboBox *comboBox() const { return deviceCombobox; }
    QString hintText() const;
    bool isHintShown() const;

signals:
    void signal_optionChanged(QString option);

private slots:
    void onOptionChanged(int index);

private:
    QComboBox *deviceCombobox = nullptr;
    QLabel *hintIcon = nullptr;
    QLabel *hintLabel = nullptr;
    bool selectable = true;
    QString m_caption;
};
