#pragma once
// A combo box with a fixed border style whose list opens above the box (the zoom box of the
// slide scale bar).
#include <QComboBox>

class CustomQComboBox : public QComboBox
{
public:
    explicit CustomQComboBox(QWidget *parent = nullptr);

    void showPopup() override;
};
