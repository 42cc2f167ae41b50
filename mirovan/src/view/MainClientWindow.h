#pragma once
// The main window as the bridges of the client's own pages see it (ClientWindow): the views
// hand it to each bridge they make. Main thread only.
class ClientWindow;

// Lives as long as the program; asks the main window of the moment at each call.
ClientWindow *mainClientWindow();
