#pragma once
// The main window, its start page, the message dialog and the toast manager as the utilities'
// window shortcuts and the lower layers see them (WindowHost). Main thread only.
class WindowHost;

// Lives as long as the program; asks the main window of the moment at each call.
WindowHost *mainWindowHost();
