#pragma once
// The uploader's window: never shown; it exists so the program is a windowed application like
// its siblings (made, minimised and hidden at start).
#include <QMainWindow>

namespace kestrun {

class MainWindow : public QMainWindow
{
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace kestrun
