#pragma once
// The main window's views for the class-wide buttons' center: its tips over this window and the
// reward pop-up as this window's child.
class MainWindow;

// Hands the views down to the center; they belong to the window and go with it.
void handExecutiveCenterViews(MainWindow *window);
