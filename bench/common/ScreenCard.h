#pragma once
// A frameless 1920 x 1080 window of one colour at the screen's corner: something for the screen
// grabbing benchmarks to read. Shown and painted before it returns.
#include <QApplication>
#include <QWidget>

#include <memory>

namespace qorbench {

inline std::unique_ptr<QWidget> showScreenCard()
{
    auto card = std::make_unique<QWidget>();
    card->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    card->setGeometry(0, 0, 1920, 1080);
    card->setStyleSheet(QStringLiteral("background-color:#3366cc;"));
    card->show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    return card;
}

} // namespace qorbench
